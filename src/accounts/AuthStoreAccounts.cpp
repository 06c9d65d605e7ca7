// The remembered accounts of AuthStore, switching between them, and the stored e-mail and password.

#include "accounts/AuthService.h"
#include "accounts/AuthStore.h"
#include "accounts/KeychainItems.h"
#include "accounts/PendingSignOut.h"
#include "accounts/StoredSession.h"
#include "platform/keychain/Keychain.h"

#include <algorithm>
#include <utility>

namespace {

// An item's text, none when it is missing or empty.
std::optional<QString> nonEmptyItem(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// Merges the stored list with whatever changed in memory while the read was suspended. Stored
// entries whose ids were forgotten go first, then each entry of m_accounts replaces its stored
// counterpart or is appended. With A and B stored, B forgotten and C remembered meanwhile, the
// result is A, C.
QCoro::Task<void> AuthStore::loadAccounts()
{
    QPointer<AuthStore> self(this);
    const std::optional<QString> stored = co_await Keychain::get(KeychainItems::accounts());
    if (!self)
        co_return;
    std::optional<QList<RememberedAccount>> decoded =
        stored ? RememberedAccount::decodeList(*stored) : std::nullopt;
    // Taking the ids and setting m_accountsLoaded happen together, with no suspension between, so
    // forgetAccount either records an id in time for this merge or edits the loaded list itself.
    // Both happen even if nothing can be decoded.
    const QSet<QString> forgotten = std::exchange(m_forgottenBeforeLoad, {});
    m_accountsLoaded = true;
    if (!decoded)
        co_return;
    // A sign-in may have remembered an account, or a sign-out forgotten one, while the list was read.
    const bool changedMeanwhile = !m_accounts.isEmpty() || !forgotten.isEmpty();
    QList<RememberedAccount> accounts = std::move(*decoded);
    // This must precede the merge below: an account forgotten and then remembered again during the
    // read is dropped here, but comes back from m_accounts with its current token.
    accounts.removeIf([&](const RememberedAccount& account) { return forgotten.contains(account.id); });
    for (const RememberedAccount& current : std::as_const(m_accounts)) {
        const auto entry =
            std::find_if(accounts.begin(), accounts.end(),
                         [&](const RememberedAccount& account) { return account.id == current.id; });
        if (entry != accounts.end())
            *entry = current;
        else
            accounts.append(current);
    }
    setAccounts(std::move(accounts));
    if (changedMeanwhile)
        saveAccounts();
}

void AuthStore::saveAccounts()
{
    QStringList listed;
    for (const RememberedAccount& account : std::as_const(m_accounts))
        listed.append(account.id);
    storeAccounts(RememberedAccount::encodeList(m_accounts), listed, m_signOutMark);
}

// The parameters are copies, because the caller's list may change while the write is suspended.
// The mark is the value of m_signOutMark when the save began; if it has moved on by the time the
// write ends, this list is outdated and is not reported to PendingSignOut.
QCoro::Task<void> AuthStore::storeAccounts(QString text, QStringList listed, quint64 mark)
{
    QPointer<AuthStore> self(this);
    const bool stored = co_await Keychain::set(KeychainItems::accounts(), text);
    if (stored && self && mark == m_signOutMark)
        PendingSignOut::listStored(listed);
}

// Works from the session members, so the id, e-mail and refresh token must be set before the call;
// if one is missing, nothing is remembered. A known id is updated in place and keeps its position
// in the list.
void AuthStore::rememberCurrentAccount()
{
    if (!m_userId || !m_email || m_email->isEmpty() || !m_refreshToken)
        return;
    QList<RememberedAccount> accounts = m_accounts;
    const auto entry = std::find_if(accounts.begin(), accounts.end(), [&](const RememberedAccount& account) {
        return account.id == *m_userId;
    });
    if (entry != accounts.end()) {
        entry->email = *m_email;
        entry->refreshToken = *m_refreshToken;
    } else {
        accounts.append(RememberedAccount{*m_userId, *m_email, *m_refreshToken});
    }
    PendingSignOut::rememberedAgain(*m_userId);
    setAccounts(std::move(accounts));
    saveAccounts();
}

// The entry is found by its old token, not by user id, so it need not be the signed-in account. A
// token that no entry holds changes nothing.
void AuthStore::rememberRotatedToken(const QString& oldToken, const QString& newToken)
{
    QList<RememberedAccount> accounts = m_accounts;
    const auto entry = std::find_if(accounts.begin(), accounts.end(), [&](const RememberedAccount& account) {
        return account.refreshToken == oldToken;
    });
    if (entry == accounts.end())
        return;
    entry->refreshToken = newToken;
    setAccounts(std::move(accounts));
    saveAccounts();
}

void AuthStore::forgetAccount(const QString& id)
{
    // The read still under way may return this account, so its id is kept for loadAccounts to
    // filter out.
    if (!m_accountsLoaded)
        m_forgottenBeforeLoad.insert(id);
    QList<RememberedAccount> accounts = m_accounts;
    accounts.removeIf([&](const RememberedAccount& account) { return account.id == id; });
    setAccounts(std::move(accounts));
    saveAccounts();
}

// The current session stays untouched until the refresh has succeeded, so a failed switch leaves
// the user signed in as before.
QCoro::Task<void> AuthStore::switchAccount(RememberedAccount account)
{
    if (m_userId && *m_userId == account.id)
        co_return;
    setWorking(true);
    setLastError(std::nullopt);
    QPointer<AuthStore> self(this);
    // This copy keeps the service alive through the request even if the store is destroyed
    // meanwhile.
    const std::shared_ptr<AuthService> service = m_service;
    std::optional<RefreshResponse> response;
    try {
        response = co_await service->refresh(account.refreshToken);
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!response) {
        setLastError(QStringLiteral("Couldn't switch to ") + account.email +
                     QStringLiteral(". That account's session expired - sign in to it again."));
        setWorking(false);
        co_return;
    }
    // The response's tokens are applied first, so that rememberCurrentAccount below records the
    // new refresh token for this account, not the one just used.
    applyTokens(response->access_token, response->refresh_token, response->expires_in);
    setEmail(account.email);
    setUserId(account.id);
    m_restoredSession = false;
    saveSession();
    // The password item is not tied to an account id, so the previous account's password must not
    // outlive the switch.
    Keychain::remove(KeychainItems::password());
    dropPasswordSave();
    rememberCurrentAccount();
    setSignedIn(true);
    setWorking(false);
}

QCoro::Task<std::optional<QString>> AuthStore::rememberedEmail()
{
    const std::optional<StoredSession> session = co_await StoredSession::read();
    co_return nonEmptyItem(session ? session->email : std::nullopt);
}

QCoro::Task<std::optional<QString>> AuthStore::rememberedPassword()
{
    co_return nonEmptyItem(co_await Keychain::get(KeychainItems::password()));
}
