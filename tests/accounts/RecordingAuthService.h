#pragma once

#include "accounts/AuthService.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QStringList>

#include <exception>
#include <memory>

// Holds a refresh back until the test opens it.
class RefreshGate : public QObject
{
    Q_OBJECT

signals:
    void opened();
};

// The real auth calls against the test server, with a count of the refresh
// requests and, when set, a failure thrown in place of the next refreshes or
// a gate that the next refresh waits at.
class RecordingAuthService : public AuthService
{
public:
    explicit RecordingAuthService(Supabase& client) : m_real(client) {}

    int refreshCount = 0;
    // Thrown instead of sending a refresh while set.
    std::exception_ptr refreshFailure;
    bool holdNextRefresh = false;
    RefreshGate gate;
    QStringList signedOutTokens;
    // Thrown instead of ending a server session while set.
    std::exception_ptr signOutFailure;

    QCoro::Task<RefreshResponse> refresh(QString refreshToken) override
    {
        ++refreshCount;
        if (refreshFailure)
            std::rethrow_exception(refreshFailure);
        if (holdNextRefresh) {
            holdNextRefresh = false;
            co_await qCoro(&gate, &RefreshGate::opened);
        }
        co_return co_await m_real.refresh(refreshToken);
    }
    QCoro::Task<AuthTokens> signInPassword(QString email, QString password) override
    {
        return m_real.signInPassword(email, password);
    }
    QCoro::Task<Supabase::SignUpOutcome> signUp(QString email, QString password,
                                                std::optional<QString> displayName) override
    {
        return m_real.signUp(email, password, displayName);
    }
    QCoro::Task<void> resendSignupConfirmation(QString email) override
    {
        return m_real.resendSignupConfirmation(email);
    }
    QCoro::Task<void> recoverPassword(QString email) override { return m_real.recoverPassword(email); }
    QCoro::Task<AuthTokens> exchangeCodeForSession(QString code, QString codeVerifier) override
    {
        return m_real.exchangeCodeForSession(code, codeVerifier);
    }
    QCoro::Task<void> signOut(QString accessToken) override
    {
        if (signOutFailure)
            std::rethrow_exception(signOutFailure);
        signedOutTokens.append(accessToken);
        co_await m_real.signOut(accessToken);
    }
    QString baseUrl() const override { return m_real.baseUrl(); }

private:
    SupabaseAuthService m_real;
};
