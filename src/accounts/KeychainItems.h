#pragma once

#include <QString>
#include <QStringList>

// The keychain items of the session store.
namespace KeychainItems {

// The signed-in session as one item, written and removed whole (StoredSession).
inline QString session()
{
    return QStringLiteral("vornelo.session");
}
inline QString password()
{
    return QStringLiteral("supabase.password");
}
inline QString accounts()
{
    return QStringLiteral("vornelo.accounts");
}

// The earlier release kept the session's refresh token, e-mail and user id
// in items of their own; they are read once when there is no session item.
inline QString legacyRefreshToken()
{
    return QStringLiteral("supabase.refresh_token");
}
inline QString legacyEmail()
{
    return QStringLiteral("supabase.email");
}
inline QString legacyUserId()
{
    return QStringLiteral("supabase.user_id");
}
// Every item of the earlier release's session, also the two it only ever
// deleted, so that no access token is left on disk.
inline QStringList legacySession()
{
    return {legacyRefreshToken(), legacyEmail(), legacyUserId(), QStringLiteral("supabase.access_token"),
            QStringLiteral("supabase.access_expires_at")};
}

} // namespace KeychainItems
