#pragma once

#include "records/Client.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

class AppStore;
class AuthStore;

// Adding the user's clients. The client lists themselves are held by the
// account's rows (`store.account().clients()`, `allClients()`).
class ClientArea : public QObject
{
    Q_OBJECT

public:
    explicit ClientArea(AppStore& store);

    // Inserts the client as the signed-in user (the insert's "user_id" is
    // set here) and puts the stored row into both client lists in name
    // order; none when nothing was stored (a failure is in the banner).
    QCoro::Task<std::optional<Client>> createClient(ClientInsert insert, AuthStore& auth);

private:
    AppStore& m_store;
};
