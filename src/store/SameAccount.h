#pragma once

#include "accounts/AuthStore.h"

#include <QPointer>
#include <QString>

#include <optional>

// The account an operation started under (or nobody). An operation of
// several steps checks it after every wait, as it checks its Alive guard,
// and ends when someone else is signed in meanwhile: what it still had to do
// belongs to the account it started for, never to the next one.
class SameAccount
{
public:
    explicit SameAccount(AuthStore& auth) : m_auth(&auth), m_userId(signedIn(auth)) {}

    explicit operator bool() const { return m_auth && signedIn(*m_auth) == m_userId; }

private:
    static std::optional<QString> signedIn(const AuthStore& auth)
    {
        return auth.isSignedIn() ? auth.userId() : std::nullopt;
    }

    QPointer<AuthStore> m_auth;
    std::optional<QString> m_userId;
};
