#include "TokenEndpoint.h"

#include "AuthFailure.h"
#include "AuthParts.h"
#include "AuthSecrets.h"
#include "RequestInput.h"
#include "core/Database.h"
#include "core/ServerContext.h"

using namespace Qt::StringLiterals;

namespace {

AuthFailure invalidCredentials()
{
    return AuthFailure(400, u"invalid_credentials"_s, u"Invalid login credentials"_s);
}

AuthFailure rateLimited()
{
    return AuthFailure(429, u"over_request_rate_limit"_s, u"Request rate limit reached"_s);
}

} // namespace

HttpResponse TokenEndpoint::handle(const HttpRequest& request)
{
    try {
        requireMethod(request, "POST");
        const QString grantType = request.queryValue(u"grant_type"_s);
        const QJsonObject body = RequestInput::jsonObject(request);
        if (grantType == u"password"_s) {
            return HttpResponse::json(200, passwordGrant(body, request.peer));
        }
        if (grantType == u"refresh_token"_s) {
            return HttpResponse::json(200, refreshGrant(body));
        }
        if (grantType == u"pkce"_s) {
            return HttpResponse::json(200, pkceGrant(body));
        }
        throw AuthFailure::validation(u"unsupported_grant_type: use password, refresh_token or pkce"_s);
    } catch (const AuthFailure& failure) {
        return failure.toGrantResponse();
    }
}

QJsonObject TokenEndpoint::passwordGrant(const QJsonObject& body, const QString& peer)
{
    // Checked as sign-up checks it before anything is counted for it: no
    // budget or throttle keeps what could never be an account's address.
    const QString email =
        RequestInput::email(RequestInput::text(body, u"email"_s), u"missing email or phone"_s);
    const QString password = RequestInput::text(body, u"password"_s);
    if (password.isEmpty()) {
        throw AuthFailure::validation(u"missing password"_s);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Guesses at one account are slowed whatever addresses they come from;
    // its owner waits seconds at most for the bucket to fill again.
    if (!m_parts.passwordWork.take(peer, now) || !m_parts.accountSignIns.take(email, now) ||
        m_parts.throttle.isExhausted(email, now)) {
        throw rateLimited();
    }
    const std::optional<UserRecord> user = m_parts.users.findByEmail(email);
    bool correct = false;
    if (!user || user->passwordHash.isEmpty()) {
        AuthSecrets::verifyAgainstNothing(password);
    } else {
        correct = AuthSecrets::verifyPassword(user->passwordHash, password);
    }
    // The right password always gets in: others' wrong guesses lock only wrong guesses out.
    if (!correct) {
        const bool blocked = m_parts.throttle.isBlocked(email, now);
        m_parts.throttle.recordFailure(email, now);
        throw blocked ? rateLimited() : invalidCredentials();
    }
    m_parts.throttle.clear(email);
    if (!user->emailConfirmed) {
        throw AuthFailure(400, u"email_not_confirmed"_s, u"Email not confirmed"_s);
    }
    Transaction transaction(m_parts.context.db());
    m_parts.users.noteSignIn(user->id, u"email"_s);
    const QJsonObject answer = m_parts.sessions.start(user->id, u"password"_s);
    transaction.commit();
    return answer;
}

QJsonObject TokenEndpoint::refreshGrant(const QJsonObject& body)
{
    const QString refreshToken = RequestInput::text(body, u"refresh_token"_s);
    if (refreshToken.isEmpty()) {
        throw AuthFailure::validation(u"refresh_token required"_s);
    }
    return m_parts.sessions.refresh(refreshToken);
}

QJsonObject TokenEndpoint::pkceGrant(const QJsonObject& body)
{
    const QString authCode = RequestInput::text(body, u"auth_code"_s);
    const QString verifier = RequestInput::text(body, u"code_verifier"_s);
    if (authCode.isEmpty() || verifier.isEmpty()) {
        throw AuthFailure::validation(
            u"invalid request: both auth code and code verifier should be non-empty"_s);
    }
    Transaction transaction(m_parts.context.db());
    const PkceFlows::Redeemed flow = m_parts.flows.redeem(authCode, verifier);
    m_parts.users.noteSignIn(flow.userId, flow.provider);
    const QJsonObject answer = m_parts.sessions.start(flow.userId, u"oauth"_s);
    transaction.commit();
    return answer;
}
