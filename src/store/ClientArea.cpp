#include "store/ClientArea.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"

ClientArea::ClientArea(AppStore& store) : m_store(store) {}

QCoro::Task<std::optional<Client>> ClientArea::createClient(ClientInsert insert, AuthStore& auth)
{
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return std::nullopt;
    const std::optional<QString> userId = auth.userId();
    if (!userId)
        co_return std::nullopt;
    insert.user_id = *userId;
    QString failure;
    try {
        const QList<Client> rows =
            co_await Supabase::shared().insert<Client>(QStringLiteral("clients"), *token, insert);
        if (!alive || !account || rows.isEmpty())
            co_return std::nullopt;
        m_store.account().addClientLocally(rows.first());
        co_return rows.first();
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::createClientFailed());
    }
    if (alive && account)
        m_store.setLastError(failure);
    co_return std::nullopt;
}
