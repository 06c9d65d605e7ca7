#pragma once

#include <QJsonObject>
#include <QString>

class Database;

// The "delete-account" function: deletes the caller's account with all of
// its rows, its stored objects and the projects of the teams it owns (for
// every member of those teams), in one transaction. What the account put in
// another account's project stays there: its tasks and time entries pass to
// the project's owner, and its trips billed on another account's invoice to
// the invoice's owner.
class AccountDeletion
{
public:
    // What the application sends as "confirm"; without it nothing is deleted.
    static const QString confirmWord;

    explicit AccountDeletion(Database& db) : m_db(db) {}

    // Answers {"ok": true} once the account is gone; throws FunctionFailure
    // 400 when the body lacks the confirmation word.
    QJsonObject run(const QString& userId, const QJsonObject& body);

private:
    void deleteAccount(const QString& userId);
    void handOverProjectWork(const QString& userId);

    Database& m_db;
};
