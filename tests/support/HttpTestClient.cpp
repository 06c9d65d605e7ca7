/*
 * Sends requests to a test server and blocks until each is answered. The row, account and rpc
 * calls build a target, a body and headers and pass them to send(), directly or through
 * sendJson(); send() and open() both end in wait(), which turns a nested event loop and copies the
 * reply into a plain HttpReply. Failures show in the returned status or in an empty token, so
 * callers have to check these. Since the loop runs other events too, timers and slots of the test
 * may fire during a call.
 */
#include "HttpTestClient.h"

#include "TestServer.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Email and password are filled in even on failure; id and token only when the status is 200 and
// the session holds a text as access token.
TestUser userFrom(const HttpReply& reply, const QString& email, const QString& password)
{
    const QJsonObject session = reply.json();
    TestUser user;
    user.email = email;
    user.password = password;
    if (reply.status == 200 && session.value(u"access_token"_s).isString()) {
        user.id = session.value(u"user"_s).toObject().value(u"id"_s).toString();
        user.token = session.value(u"access_token"_s).toString();
    }
    return user;
}

HttpHeaders jsonHeaders()
{
    return {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
}

} // namespace

// QJsonDocument takes just arrays and objects. An empty object still gives "{}", whereas a plain
// text or number gives no body at all.
QByteArray compact(const QJsonValue& value)
{
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    return {};
}

// Names compare without regard to case, so "Location" finds "location". The first match wins, and
// a missing header reads like an empty one.
QByteArray HttpReply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

HttpTestClient::HttpTestClient(const TestServer& server) : HttpTestClient(server.url(), server.anonKey()) {}

HttpTestClient::HttpTestClient(const QUrl& base, const QString& anonKey)
    : m_base(base), m_anonKey(anonKey.toLatin1())
{}

QUrl HttpTestClient::url(const QByteArray& target) const
{
    // The target is joined in encoded form, so its percent escapes are not encoded again. The
    // slash is added here: neither the base should end with one nor the target begin with one.
    // Strict mode yields an invalid URL for a malformed target instead of repairing it.
    return QUrl::fromEncoded(m_base.toEncoded() + '/' + target, QUrl::StrictMode);
}

HttpReply HttpTestClient::send(const QByteArray& method, const QByteArray& target, const QByteArray& body,
                               const Options& options)
{
    QNetworkRequest request(url(target));
    // A redirect has to come back as the reply itself, so that a test can read its status and
    // location().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (options.apiKey) {
        request.setRawHeader("apikey", m_anonKey);
    }
    if (!options.bearer.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + options.bearer);
    }
    // Set last: a header given here replaces "apikey" or "Authorization" of the same name.
    for (const auto& [name, value] : options.headers) {
        request.setRawHeader(name, value);
    }
    // A HEAD answer carries no body whatever its Content-Length says; the
    // network layer knows that only of its own head().
    return wait(method == "HEAD" ? m_network.head(request)
                                 : m_network.sendCustomRequest(request, method, body));
}

HttpReply HttpTestClient::sendJson(const QByteArray& method, const QByteArray& target,
                                   const QByteArray& bearer, const QJsonObject& body)
{
    return send(method, target, compact(body), {bearer, true, jsonHeaders()});
}

// The target is a full URL, not joined to the base, so a location() can be opened as it is.
HttpReply HttpTestClient::open(const QUrl& target)
{
    QNetworkRequest request(target);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return wait(m_network.get(request));
}

TestUser HttpTestClient::signUp(const QString& email, const QString& password)
{
    return userFrom(
        sendJson("POST", "auth/v1/signup", {}, QJsonObject{{u"email"_s, email}, {u"password"_s, password}}),
        email, password);
}

// Gives the raw reply, so that a refused sign-in can be examined; signInUser() makes a TestUser of
// it.
HttpReply HttpTestClient::signIn(const QString& email, const QString& password)
{
    return sendJson("POST", "auth/v1/token?grant_type=password", {},
                    QJsonObject{{u"email"_s, email}, {u"password"_s, password}});
}

TestUser HttpTestClient::signInUser(const QString& email, const QString& password)
{
    return userFrom(signIn(email, password), email, password);
}

HttpTestClient::Options HttpTestClient::rowOptions(const TestUser& user, bool returnRows)
{
    Options options{user.bearer(), true, jsonHeaders()};
    // Without this header a write may succeed with an empty body, and HttpReply::row() would find
    // nothing.
    if (returnRows) {
        options.headers.emplaceBack("Prefer", "return=representation");
    }
    return options;
}

HttpReply HttpTestClient::sendRows(const QByteArray& method, const QString& path, const TestUser& user,
                                   const QByteArray& body)
{
    // Reads go without "Prefer", as they return rows anyway.
    return send(method, "rest/v1/" + path.toUtf8(), body, rowOptions(user, method != "GET"));
}

HttpReply HttpTestClient::get(const QString& path, const TestUser& user)
{
    return sendRows("GET", path, user);
}

HttpReply HttpTestClient::post(const QString& path, const TestUser& user, const QJsonValue& body)
{
    return sendRows("POST", path, user, compact(body));
}

HttpReply HttpTestClient::patch(const QString& path, const TestUser& user, const QJsonValue& body)
{
    return sendRows("PATCH", path, user, compact(body));
}

HttpReply HttpTestClient::remove(const QString& path, const TestUser& user)
{
    return sendRows("DELETE", path, user);
}

HttpReply HttpTestClient::rpc(const QString& name, const TestUser& user, const QJsonObject& arguments)
{
    return sendJson("POST", "rest/v1/rpc/" + name.toUtf8(), user.bearer(), arguments);
}

HttpReply HttpTestClient::acceptInvitation(const QString& teamId, const TestUser& invitee)
{
    // Both filters are needed to hit the one membership row. The two ids go into the path
    // unencoded, so they must not hold characters special to a URL. The time is the client's clock
    // in UTC.
    return patch(QStringLiteral("team_members?team_id=eq.%1&user_id=eq.%2").arg(teamId, invitee.id), invitee,
                 QJsonObject{{QStringLiteral("accepted_at"),
                              QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}});
}

HttpReply HttpTestClient::wait(QNetworkReply* reply)
{
    // The loop is also the context of the timer below, so a timer still pending when this call
    // returns goes with it and cannot fire into an ended frame.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Only a guard against a server that hangs: a sanitized server on a busy
    // machine can take tens of seconds over a large write.
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, and the loop would then run until
    // the guard ends it.
    if (!reply->isFinished()) {
        loop.exec();
    }
    HttpReply result;
    // Status is 0 when no HTTP answer came, as after a refused connection. When the guard ended
    // the wait, the body holds just what had arrived by then.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return result;
}
