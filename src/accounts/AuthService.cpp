/*
 * Forwards each authentication call to the shared backend client and hands back its result; an
 * exception from the client passes through to whoever awaits the task. Strings are taken by value
 * so that the coroutine owns them while it is suspended. The client is held by reference and must
 * outlive the calls.
 */
#include "accounts/AuthService.h"

QCoro::Task<RefreshResponse> SupabaseAuthService::refresh(QString refreshToken)
{
    co_return co_await m_client.refresh(refreshToken);
}

QCoro::Task<AuthTokens> SupabaseAuthService::signInPassword(QString email, QString password)
{
    co_return co_await m_client.signInPassword(email, password);
}

QCoro::Task<Supabase::SignUpOutcome> SupabaseAuthService::signUp(QString email, QString password,
                                                                 std::optional<QString> displayName)
{
    // Kept in a local, which lives in the coroutine until the sign-up has been answered.
    const QString confirmedPage = m_client.address().sitePage(QStringLiteral("/auth/confirmed"));
    co_return co_await m_client.signUp(email, password, displayName, confirmedPage);
}

QCoro::Task<void> SupabaseAuthService::resendSignupConfirmation(QString email)
{
    co_await m_client.resendSignupConfirmation(email);
}

QCoro::Task<void> SupabaseAuthService::recoverPassword(QString email)
{
    co_await m_client.recoverPassword(email);
}

QCoro::Task<AuthTokens> SupabaseAuthService::exchangeCodeForSession(QString code, QString codeVerifier)
{
    co_return co_await m_client.exchangeCodeForSession(code, codeVerifier);
}

QCoro::Task<void> SupabaseAuthService::signOut(QString accessToken)
{
    co_await m_client.signOut(accessToken);
}
