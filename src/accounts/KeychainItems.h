#pragma once

#include <QString>

// The keychain items of the session store.
namespace KeychainItems {

inline QString refreshToken()
{
    return QStringLiteral("supabase.refresh_token");
}
inline QString email()
{
    return QStringLiteral("supabase.email");
}
inline QString userId()
{
    return QStringLiteral("supabase.user_id");
}
inline QString password()
{
    return QStringLiteral("supabase.password");
}
inline QString accounts()
{
    return QStringLiteral("vornelo.accounts");
}
// Never written: deleted wherever tokens change, so that no access token is left on disk.
inline QString accessToken()
{
    return QStringLiteral("supabase.access_token");
}
inline QString accessExpiresAt()
{
    return QStringLiteral("supabase.access_expires_at");
}

} // namespace KeychainItems
