#pragma once

#include "RecordingAuthService.h"
#include "accounts/AuthStore.h"
#include "accounts/KeychainItems.h"
#include "accounts/StoredSession.h"
#include "platform/keychain/Keychain.h"
#include "records/UserDefaults.h"
#include "support/Await.h"
#include "support/TestServer.h"
#include "support/TestUser.h"

#include <memory>

// A session store over the test server with a clock the test sets, and a
// keychain and user defaults emptied before each test.
struct StoreUnderTest
{
    std::shared_ptr<RecordingAuthService> service;
    std::unique_ptr<AuthStore> store;
};

inline void clearSessionItems()
{
    using namespace KeychainItems;
    for (const QString& item : QStringList{session(), password(), accounts()} + legacySession())
        QCoro::waitFor(Keychain::remove(item));
    QSettings settings = UserDefaults::open();
    for (const QString& key : {QStringLiteral("remember_me"), QStringLiteral("vornelo.pendingSignOut"),
                               QStringLiteral("vornelo.passwordSaving")})
        settings.remove(key);
}

// The session item as the keychain holds it now; none when there is none.
inline std::optional<StoredSession> storedSession()
{
    const std::optional<QString> text = QCoro::waitFor(Keychain::get(KeychainItems::session()));
    return text ? StoredSession::decode(*text) : std::nullopt;
}

// Waits until the keychain has carried out every call made before, and what
// awaited them has run (a store's reading of the remembered accounts).
inline void keychainSettled()
{
    QCoro::waitFor(Keychain::get(QStringLiteral("accounts.test.barrier")));
}

inline BackendAddress addressOf(const TestServer& server)
{
    return BackendAddress{server.url().toString(), server.anonKey(), server.url().toString()};
}

inline QString freshEmail(const QString& stem)
{
    static int counter = 0;
    return QStringLiteral("%1%2@example.com").arg(stem).arg(++counter);
}
