#include "AccountEndpoints.h"

#include "AuthFailure.h"
#include "AuthParts.h"
#include "AuthSecrets.h"
#include "RequestInput.h"
#include "core/Database.h"
#include "core/ServerContext.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// The "data" member: an object, or nothing when missing or null.
QJsonObject metadataMember(const QJsonObject& body)
{
    const QJsonValue data = body.value(u"data"_s);
    if (data.isUndefined() || data.isNull()) {
        return {};
    }
    if (!data.isObject()) {
        throw AuthFailure::badJson(u"\"data\" must be an object"_s);
    }
    return data.toObject();
}

qint64 metadataBytes(const QJsonObject& metadata)
{
    return QJsonDocument(metadata).toJson(QJsonDocument::Compact).size();
}

// Every access token carries the metadata: it stays small.
void checkMetadataSize(qint64 bytes, qint64 limit)
{
    if (bytes > limit) {
        throw AuthFailure::validation(u"user_metadata may take at most %1 bytes as JSON"_s.arg(limit), 422);
    }
}

} // namespace

HttpResponse AccountEndpoints::signup(const HttpRequest& request)
{
    requireMethod(request, "POST");
    const QJsonObject body = RequestInput::jsonObject(request);
    const QString email =
        RequestInput::email(RequestInput::text(body, u"email"_s), u"To signup, please provide your email"_s);
    const QString password = RequestInput::text(body, u"password"_s);
    if (password.isEmpty()) {
        throw AuthFailure::validation(u"Signup requires a valid password"_s, 422);
    }
    RequestInput::checkNewPassword(password);
    const QJsonObject metadata = metadataMember(body);
    checkMetadataSize(metadataBytes(metadata), m_parts.context.options().maxUserMetadataBytes);
    const QUrl redirect =
        m_parts.redirects.resolve(request.queryValue(u"redirect_to"_s), u"/auth/confirmed"_s);
    const bool confirmEmail = m_parts.context.options().confirmEmail;
    if (!m_parts.passwordWork.take(request.peer, QDateTime::currentDateTimeUtc())) {
        throw AuthFailure(429, u"over_request_rate_limit"_s, u"Request rate limit reached"_s);
    }
    // Hashed before the address is looked up: a taken address is answered
    // no sooner than a new one.
    const QString passwordHash = AuthSecrets::hashPassword(password);

    if (const std::optional<UserRecord> existing = m_parts.users.findByEmail(email)) {
        if (!confirmEmail) {
            throw AuthFailure(422, u"user_already_exists"_s, u"User already registered"_s);
        }
        if (existing->emailConfirmed) {
            // Kept as a new address's mail is, which a resend then waits for alike.
            m_parts.mail.noteRequestWithoutMail(email, AccountMail::Kind::signup);
            return HttpResponse::json(200, UserStore::obfuscated(email, metadata));
        }
        // Still unconfirmed: send the confirmation again, keep the account as it was.
        m_parts.mail.admitRequest(email, AccountMail::Kind::signup);
        Transaction transaction(m_parts.context.db());
        m_parts.mail.send(*existing, AccountMail::Kind::signup, redirect);
        transaction.commit();
        return HttpResponse::json(200, m_parts.users.toJson(existing->id));
    }

    NewUser newUser;
    newUser.email = email;
    newUser.passwordHash = passwordHash;
    newUser.metadata = metadata;
    newUser.provider = u"email"_s;
    newUser.confirmed = !confirmEmail;

    Transaction transaction(m_parts.context.db());
    const QString userId = m_parts.users.create(newUser);
    if (confirmEmail) {
        m_parts.mail.send(UserRecord{userId, email, newUser.passwordHash, false}, AccountMail::Kind::signup,
                          redirect);
        transaction.commit();
        return HttpResponse::json(200, m_parts.users.toJson(userId));
    }
    m_parts.users.noteSignIn(userId, u"email"_s);
    const QJsonObject answer = m_parts.sessions.start(userId, u"password"_s);
    transaction.commit();
    return HttpResponse::json(200, answer);
}

HttpResponse AccountEndpoints::resend(const HttpRequest& request)
{
    requireMethod(request, "POST");
    const QJsonObject body = RequestInput::jsonObject(request);
    const QString type = RequestInput::text(body, u"type"_s);
    if (type != u"signup"_s) {
        throw AuthFailure::validation(type.isEmpty() ? u"Missing one of these types: signup"_s
                                                     : u"Only the \"signup\" confirmation can be resent"_s);
    }
    const QString email =
        RequestInput::email(RequestInput::text(body, u"email"_s), u"Resend requires an email"_s);
    const QUrl redirect =
        m_parts.redirects.resolve(request.queryValue(u"redirect_to"_s), u"/auth/confirmed"_s);

    // Unknown and confirmed addresses get the same answers as a sent mail.
    m_parts.mail.admitRequest(email, AccountMail::Kind::signup);
    const std::optional<UserRecord> user = m_parts.users.findByEmail(email);
    if (user && !user->emailConfirmed) {
        Transaction transaction(m_parts.context.db());
        m_parts.mail.send(*user, AccountMail::Kind::signup, redirect);
        transaction.commit();
    } else {
        m_parts.mail.noteRequestWithoutMail(email, AccountMail::Kind::signup);
    }
    return HttpResponse::json(200, QJsonObject());
}

HttpResponse AccountEndpoints::recover(const HttpRequest& request)
{
    requireMethod(request, "POST");
    const QJsonObject body = RequestInput::jsonObject(request);
    const QString email =
        RequestInput::email(RequestInput::text(body, u"email"_s), u"Password recovery requires an email"_s);
    QString requestedRedirect = RequestInput::text(body, u"redirect_to"_s);
    if (requestedRedirect.isEmpty()) {
        requestedRedirect = request.queryValue(u"redirect_to"_s);
    }
    const QUrl redirect = m_parts.redirects.resolve(requestedRedirect, u"/auth/reset"_s);

    // An unknown address gets the same answers as a sent mail.
    m_parts.mail.admitRequest(email, AccountMail::Kind::recovery);
    if (const std::optional<UserRecord> user = m_parts.users.findByEmail(email)) {
        Transaction transaction(m_parts.context.db());
        m_parts.mail.send(*user, AccountMail::Kind::recovery, redirect);
        transaction.commit();
    } else {
        m_parts.mail.noteRequestWithoutMail(email, AccountMail::Kind::recovery);
    }
    return HttpResponse::json(200, QJsonObject());
}

HttpResponse AccountEndpoints::user(const HttpRequest& request)
{
    const SignedInCaller caller = requireSignedIn(m_parts, request.bearerToken());
    if (request.method == "GET") {
        return HttpResponse::json(200, m_parts.users.toJson(caller.userId));
    }
    requireMethod(request, "PUT");
    return updateUser(request, caller.userId, caller.sessionId);
}

HttpResponse AccountEndpoints::updateUser(const HttpRequest& request, const QString& userId,
                                          const QString& sessionId)
{
    const QJsonObject body = RequestInput::jsonObject(request);
    const UserRecord current = m_parts.users.findById(userId).value();
    const QString email = RequestInput::text(body, u"email"_s);
    if (!email.isEmpty() && email.trimmed().compare(current.email, Qt::CaseInsensitive) != 0) {
        throw AuthFailure::validation(u"Changing the email address is not supported"_s, 422);
    }
    if (!RequestInput::text(body, u"phone"_s).isEmpty()) {
        throw AuthFailure::validation(u"Phone numbers are not supported"_s, 422);
    }
    const QJsonObject metadata = metadataMember(body);
    if (!metadata.isEmpty()) {
        // Checked as it would be kept; a change that makes it smaller always passes.
        const QJsonObject kept = m_parts.users.toJson(userId).value(u"user_metadata"_s).toObject();
        const qint64 merged = metadataBytes(UserStore::mergedMetadata(kept, metadata));
        if (merged > metadataBytes(kept)) {
            checkMetadataSize(merged, m_parts.context.options().maxUserMetadataBytes);
        }
    }
    const QJsonValue passwordMember = body.value(u"password"_s);
    const bool changesPassword = !passwordMember.isUndefined() && !passwordMember.isNull();
    const QString password = RequestInput::text(body, u"password"_s);
    QString passwordHash;
    if (changesPassword) {
        RequestInput::checkNewPassword(password);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (!m_parts.passwordWork.take(request.peer, now) || !m_parts.passwordChanges.take(userId, now)) {
            throw AuthFailure(429, u"over_request_rate_limit"_s, u"Request rate limit reached"_s);
        }
        if (!current.passwordHash.isEmpty() && AuthSecrets::verifyPassword(current.passwordHash, password)) {
            throw AuthFailure(422, u"same_password"_s,
                              u"New password should be different from the old password."_s);
        }
        passwordHash = AuthSecrets::hashPassword(password);
    }

    Transaction transaction(m_parts.context.db());
    if (changesPassword) {
        m_parts.users.setPassword(userId, passwordHash);
        m_parts.sessions.endAllExcept(userId, sessionId);
    }
    if (!metadata.isEmpty()) {
        m_parts.users.mergeMetadata(userId, metadata);
    }
    transaction.commit();
    return HttpResponse::json(200, m_parts.users.toJson(userId));
}

HttpResponse AccountEndpoints::logout(const HttpRequest& request)
{
    requireMethod(request, "POST");
    const SignedInCaller caller = requireSignedIn(m_parts, request.bearerToken());
    const QString scope = request.hasQueryItem(u"scope"_s) ? request.queryValue(u"scope"_s) : u"global"_s;
    if (scope != u"local"_s && scope != u"others"_s && scope != u"global"_s) {
        throw AuthFailure::validation(
            u"Unsupported logout scope \"%1\": use local, others or global"_s.arg(scope));
    }
    Transaction transaction(m_parts.context.db());
    if (scope == u"local"_s) {
        m_parts.sessions.end(caller.sessionId);
    } else if (scope == u"others"_s) {
        m_parts.sessions.endAllExcept(caller.userId, caller.sessionId);
    } else {
        m_parts.sessions.endAll(caller.userId);
    }
    transaction.commit();
    return HttpResponse::noContent();
}
