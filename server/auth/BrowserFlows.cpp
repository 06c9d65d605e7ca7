#include "BrowserFlows.h"

#include "AuthFailure.h"
#include "AuthPages.h"
#include "AuthParts.h"
#include "AuthSecrets.h"
#include "RequestInput.h"
#include "core/Database.h"
#include "core/ServerContext.h"

#include <QJsonObject>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Throws AuthFailure unless the request names a known provider and carries an S256 challenge.
void checkSignInRequest(const AuthPages::SignInRequest& signIn)
{
    if (signIn.provider != u"google"_s && signIn.provider != u"apple"_s) {
        throw AuthFailure::validation(u"Unsupported provider: provider is not enabled"_s);
    }
    if (signIn.codeChallenge.isEmpty()) {
        throw AuthFailure::validation(u"A code_challenge is required: only the PKCE flow is offered"_s);
    }
    if (signIn.codeChallengeMethod.compare(u"s256"_s, Qt::CaseInsensitive) != 0) {
        throw AuthFailure::validation(u"code_challenge_method must be s256"_s);
    }
    if (!PkceFlows::isWellFormedChallenge(signIn.codeChallenge)) {
        throw AuthFailure::validation(u"code_challenge must be 43 to 128 base64url characters"_s);
    }
}

HttpResponse htmlFailure(int status, const QString& title, const QString& text)
{
    return HttpResponse::html(status, AuthPages::message(title, text));
}

} // namespace

HttpResponse BrowserFlows::authorize(const HttpRequest& request)
{
    AuthPages::SignInRequest signIn;
    if (request.method == "GET") {
        signIn.provider = request.queryValue(u"provider"_s);
        signIn.redirectTo = request.queryValue(u"redirect_to"_s);
        signIn.codeChallenge = request.queryValue(u"code_challenge"_s);
        signIn.codeChallengeMethod = request.queryValue(u"code_challenge_method"_s);
        checkSignInRequest(signIn);
        if (!m_parts.context.options().testSignIn) {
            return providerUnavailable(signIn);
        }
        return HttpResponse::html(200, AuthPages::providerSignIn(signIn, QString()));
    }
    requireMethod(request, "POST");
    const QHash<QString, QString> form = RequestInput::formFields(request.body);
    signIn.provider = form.value(u"provider"_s);
    signIn.redirectTo = form.value(u"redirect_to"_s);
    signIn.codeChallenge = form.value(u"code_challenge"_s);
    signIn.codeChallengeMethod = form.value(u"code_challenge_method"_s);
    signIn.email = form.value(u"email"_s);
    signIn.name = form.value(u"name"_s).trimmed();
    checkSignInRequest(signIn);
    if (!m_parts.context.options().testSignIn) {
        return providerUnavailable(signIn);
    }
    try {
        signIn.email = RequestInput::email(signIn.email, u"Enter the e-mail address to sign in with."_s);
    } catch (const AuthFailure& failure) {
        return HttpResponse::html(400, AuthPages::providerSignIn(signIn, failure.message()));
    }
    return completeSignIn(signIn);
}

HttpResponse BrowserFlows::providerUnavailable(const AuthPages::SignInRequest& signIn)
{
    const QUrl requested(signIn.redirectTo, QUrl::StrictMode);
    const QString text = u"Unsupported provider: provider is not enabled"_s;
    if (!m_parts.redirects.isAllowed(requested)) {
        return htmlFailure(400, u"Sign-in is not available"_s, text);
    }
    QUrl target = requested;
    QUrlQuery query(target);
    query.addQueryItem(u"error"_s, u"server_error"_s);
    query.addQueryItem(u"error_code"_s, u"provider_disabled"_s);
    query.addQueryItem(u"error_description"_s, text);
    target.setQuery(query);
    return HttpResponse::redirect(target);
}

HttpResponse BrowserFlows::completeSignIn(const AuthPages::SignInRequest& signIn)
{
    QJsonObject identityData;
    if (!signIn.name.isEmpty()) {
        identityData.insert(u"full_name"_s, signIn.name);
        identityData.insert(u"name"_s, signIn.name);
    }
    Transaction transaction(m_parts.context.db());
    QString userId;
    if (const std::optional<UserRecord> existing = m_parts.users.findByEmail(signIn.email)) {
        userId = existing->id;
        m_parts.users.linkIdentity(userId, existing->email, signIn.provider, identityData);
        if (!existing->emailConfirmed) {
            m_parts.users.confirmEmail(userId);
        }
    } else {
        NewUser newUser;
        newUser.email = signIn.email;
        newUser.provider = signIn.provider;
        newUser.identityData = identityData;
        newUser.confirmed = true;
        userId = m_parts.users.create(newUser);
    }
    const QString code = m_parts.flows.begin(userId, signIn.provider, signIn.codeChallenge);
    transaction.commit();

    QUrl target = m_parts.redirects.resolve(signIn.redirectTo, u"/"_s);
    QUrlQuery query(target);
    query.addQueryItem(u"code"_s, code);
    target.setQuery(query);
    return HttpResponse::redirect(target);
}

HttpResponse BrowserFlows::verify(const HttpRequest& request)
{
    requireMethod(request, "GET");
    const std::optional<AccountMail::Kind> kind = AccountMail::kindFromName(request.queryValue(u"type"_s));
    if (!kind) {
        throw AuthFailure::validation(u"Verify requires a verification type: signup or recovery"_s);
    }
    const QString token = request.queryValue(u"token"_s);
    if (token.isEmpty()) {
        throw AuthFailure::validation(u"Verify requires a token"_s);
    }
    const bool recovery = *kind == AccountMail::Kind::recovery;
    QUrl target = m_parts.redirects.resolve(request.queryValue(u"redirect_to"_s),
                                            recovery ? u"/auth/reset"_s : u"/auth/confirmed"_s);

    Transaction transaction(m_parts.context.db());
    const std::optional<QString> userId = m_parts.mail.redeem(token, *kind);
    if (!userId) {
        transaction.commit(); // an expired token is used up all the same
        target.setFragment(u"error=access_denied&error_code=otp_expired"
                           "&error_description=Email+link+is+invalid+or+has+expired"_s);
        return HttpResponse::redirect(target);
    }
    m_parts.users.confirmEmail(*userId);
    if (!recovery) {
        transaction.commit();
        return HttpResponse::redirect(target);
    }
    m_parts.users.noteSignIn(*userId, u"email"_s);
    const QJsonObject session = m_parts.sessions.start(*userId, u"recovery"_s);
    transaction.commit();
    QUrlQuery fragment;
    fragment.addQueryItem(u"access_token"_s, session.value(u"access_token"_s).toString());
    fragment.addQueryItem(u"expires_at"_s, QString::number(session.value(u"expires_at"_s).toInteger()));
    fragment.addQueryItem(u"expires_in"_s, QString::number(session.value(u"expires_in"_s).toInteger()));
    fragment.addQueryItem(u"refresh_token"_s, session.value(u"refresh_token"_s).toString());
    fragment.addQueryItem(u"token_type"_s, u"bearer"_s);
    fragment.addQueryItem(u"type"_s, u"recovery"_s);
    target.setFragment(fragment.toString(QUrl::FullyEncoded));
    return HttpResponse::redirect(target);
}

HttpResponse BrowserFlows::confirmedPage(const HttpRequest& request)
{
    if (request.path != u"/auth/confirmed"_s) {
        return htmlFailure(404, u"Page not found"_s, u"There is no page at this address."_s);
    }
    if (request.method != "GET") {
        return htmlFailure(405, u"Not allowed"_s, u"This page can only be viewed."_s);
    }
    return HttpResponse::html(200, AuthPages::emailConfirmed());
}

HttpResponse BrowserFlows::resetPage(const HttpRequest& request)
{
    if (request.path != u"/auth/reset"_s) {
        return htmlFailure(404, u"Page not found"_s, u"There is no page at this address."_s);
    }
    if (request.method == "GET") {
        return HttpResponse::html(200, AuthPages::passwordReset(QString(), QString()));
    }
    if (request.method != "POST") {
        return htmlFailure(405, u"Not allowed"_s, u"Use the form on this page."_s);
    }
    return resetPassword(request);
}

HttpResponse BrowserFlows::resetPassword(const HttpRequest& request)
{
    const QHash<QString, QString> form = RequestInput::formFields(request.body);
    const QString accessToken = form.value(u"access_token"_s);
    const QString password = form.value(u"password"_s);
    SignedInCaller caller;
    try {
        caller = requireSignedIn(m_parts, accessToken.toLatin1());
    } catch (const AuthFailure&) {
        return htmlFailure(400, u"This reset link cannot be used"_s,
                           u"The link is invalid or has expired. Ask Vornelo for a new reset e-mail."_s);
    }
    if (password != form.value(u"password_confirm"_s)) {
        return HttpResponse::html(400,
                                  AuthPages::passwordReset(accessToken, u"The passwords do not match."_s));
    }
    try {
        RequestInput::checkNewPassword(password);
    } catch (const AuthFailure& failure) {
        return HttpResponse::html(failure.status(), AuthPages::passwordReset(accessToken, failure.message()));
    }
    const QString passwordHash = AuthSecrets::hashPassword(password);
    Transaction transaction(m_parts.context.db());
    m_parts.users.setPassword(caller.userId, passwordHash);
    // The reset link's session has done its job; every other session ends too.
    m_parts.sessions.endAll(caller.userId);
    transaction.commit();
    return HttpResponse::html(200,
                              AuthPages::message(u"Your password has been changed"_s,
                                                 u"Return to Vornelo and sign in with the new password."_s));
}
