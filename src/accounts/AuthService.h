#pragma once

#include "backend/AuthRecords.h"
#include "backend/Supabase.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The authentication calls that the session store makes. The application
// uses SupabaseAuthService over the shared backend client; a caller can put
// another implementation in its place, for instance one that counts requests.
class AuthService
{
public:
    virtual ~AuthService() = default;

    virtual QCoro::Task<RefreshResponse> refresh(QString refreshToken) = 0;
    virtual QCoro::Task<AuthTokens> signInPassword(QString email, QString password) = 0;
    virtual QCoro::Task<Supabase::SignUpOutcome> signUp(QString email, QString password,
                                                        std::optional<QString> displayName) = 0;
    virtual QCoro::Task<void> resendSignupConfirmation(QString email) = 0;
    virtual QCoro::Task<void> recoverPassword(QString email) = 0;
    virtual QCoro::Task<AuthTokens> exchangeCodeForSession(QString code, QString codeVerifier) = 0;
    virtual QCoro::Task<void> signOut(QString accessToken) = 0;
    // The backend's base address, where the browser sign-in starts.
    virtual QString baseUrl() const = 0;
};

class SupabaseAuthService : public AuthService
{
public:
    explicit SupabaseAuthService(Supabase& client) : m_client(client) {}

    QCoro::Task<RefreshResponse> refresh(QString refreshToken) override;
    QCoro::Task<AuthTokens> signInPassword(QString email, QString password) override;
    // The confirmation e-mail leads to the web site's "/auth/confirmed" page.
    QCoro::Task<Supabase::SignUpOutcome> signUp(QString email, QString password,
                                                std::optional<QString> displayName) override;
    QCoro::Task<void> resendSignupConfirmation(QString email) override;
    QCoro::Task<void> recoverPassword(QString email) override;
    QCoro::Task<AuthTokens> exchangeCodeForSession(QString code, QString codeVerifier) override;
    QCoro::Task<void> signOut(QString accessToken) override;
    QString baseUrl() const override { return m_client.address().baseUrl; }

private:
    Supabase& m_client;
};
