/*
 * Inserts a client for the signed-in user and hands the row that comes back to the account's
 * lists, so a client shows up there only after the backend has stored it.
 */
#include "store/ClientArea.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "store/AppStore.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"

ClientArea::ClientArea(AppStore& store) : m_store(store) {}

QCoro::Task<std::optional<Client>> ClientArea::createClient(ClientInsert insert, AuthStore& auth)
{
    const auto send = [insert](QString token, QString userId) {
        // Copied again because a capture is const here, and the user id is known only when the
        // operation calls this.
        ClientInsert body = insert;
        body.user_id = userId;
        return Supabase::shared().insert<Client>(QStringLiteral("clients"), token, body);
    };
    const std::optional<QList<Client>> rows =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::createClientFailed(), send);
    if (!rows || rows->isEmpty())
        co_return std::nullopt;
    m_store.account().addClientLocally(rows->first());
    co_return rows->first();
}

#include "moc_ClientArea.cpp"
