/*
 * Ties backend calls to the area, store, account and session they began under. deleteRow builds
 * its guard before the first wait and tests it afterwards, before it goes on. Its outcome reaches
 * the error banner only through the guard, so a late answer for an ended session changes nothing
 * there.
 */
#include "store/StoreOperation.h"

#include "store/AppStore.h"
#include "store/RowDelete.h"

namespace StoreOperation {

Guard::Guard(QObject* area, AppStore* store, AuthStore& auth)
    : m_alive(area, store, &auth), m_account(auth), m_store(store), m_session(store->session())
{}

Guard::operator bool() const
{
    // m_alive is tested first, because the session is read through a raw store pointer.
    return bool(m_alive) && bool(m_account) && m_store->session() == m_session;
}

void Guard::fail(const QString& failure) const
{
    if (*this)
        m_store->setLastError(failure);
}

void Guard::succeed(const QString& failurePrefix) const
{
    if (*this)
        m_store->clearFailureOf(failurePrefix);
}

std::function<void()> Guard::notice(QString notice) const
{
    // The call holds its own copy of the guard, so it may run after this one is gone.
    return [guard = *this, notice] { guard.fail(notice); };
}

void Guard::withdraw(const QString& notice) const
{
    // Compared as whole text, so a different message that has replaced the notice stays.
    if (*this && m_store->lastError() == notice)
        m_store->setLastError(std::nullopt);
}

QCoro::Task<std::optional<SignedIn>> signedIn(AuthStore& auth)
{
    const Alive alive(&auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !token)
        co_return std::nullopt;
    const std::optional<QString> userId = auth.userId();
    if (!userId)
        co_return std::nullopt;
    SignedIn user;
    user.token = *token;
    user.userId = *userId;
    co_return user;
}

QCoro::Task<bool> deleteRow(QObject* area, AppStore* store, AuthStore& auth, QString failurePrefix,
                            QString table, QString id)
{
    const Guard guard(area, store, auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!guard || !token)
        co_return false;
    QString failure;
    try {
        if (co_await RowDelete::byId(table, *token, id) != RowDelete::Outcome::refused) {
            guard.succeed(failurePrefix);
            // The row may be gone and the result still false, when the guard stopped holding
            // during the delete.
            co_return bool(guard);
        }
        failure = StoreTexts::deleteRefused(failurePrefix);
    } catch (...) {
        // Built inside the handler, as deleteFailed reads std::current_exception() by default.
        failure = StoreTexts::deleteFailed(failurePrefix);
    }
    guard.fail(failure);
    co_return false;
}

} // namespace StoreOperation
