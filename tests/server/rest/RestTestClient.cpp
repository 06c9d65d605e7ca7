/*
 * Sends HTTP requests to a test server and hands each answer back as a plain value, so a test can
 * be written as straight-line code. The verb methods and rpc() only choose method, body and
 * options; send() turns these into a URL and headers, and wait() blocks until the reply is in.
 * signUp() builds its own request because it goes to the auth path, and the token it returns is
 * what later calls send as bearer.
 */
#include "RestTestClient.h"

#include "support/TestServer.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

// Only arrays and objects keep their content: toObject() on a plain text, number or null gives an
// empty object, so such a value is sent as {}.
QByteArray compact(const QJsonValue& value)
{
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

RestTestClient::RestTestClient(const TestServer& server)
    : m_base(server.url()), m_anonKey(server.anonKey().toLatin1())
{}

// Nothing is checked here. Members missing from the answer read as empty text, so a refused
// sign-up shows as an empty id and token.
TestUser RestTestClient::signUp(const QString& email)
{
    QNetworkRequest request(m_base.resolved(QUrl(QStringLiteral("/auth/v1/signup"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("apikey", m_anonKey);
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), QStringLiteral("correct-horse-battery")}};
    const RestReply reply = wait(m_network.post(request, compact(body)));
    const QJsonObject session = reply.json.object();
    TestUser user;
    user.email = email;
    user.token = session.value(QStringLiteral("access_token")).toString().toLatin1();
    user.id = session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
    return user;
}

RestReply RestTestClient::send(const QByteArray& method, const QString& path, const TestUser& user,
                               const QByteArray& body, const Options& options)
{
    // Joined as encoded bytes, so percent signs already in the path are not encoded a second time.
    QNetworkRequest request(QUrl::fromEncoded(m_base.toEncoded() + "/rest/v1/" + path.toUtf8()));
    if (!options.contentType.isEmpty()) {
        request.setRawHeader("Content-Type", options.contentType);
    }
    request.setRawHeader("Accept", "application/json");
    if (options.apiKey) {
        request.setRawHeader("apikey", m_anonKey);
    }
    // The bearer in the options wins over the user's token; if both are empty, no Authorization
    // header is sent.
    const QByteArray bearer = options.bearer.isEmpty() ? user.token : options.bearer;
    if (!bearer.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + bearer);
    }
    if (options.returnRows && method != "GET") {
        request.setRawHeader("Prefer", "return=representation");
    }
    return wait(m_network.sendCustomRequest(request, method, body));
}

RestReply RestTestClient::get(const QString& path, const TestUser& user)
{
    return send("GET", path, user, {}, {});
}

RestReply RestTestClient::post(const QString& path, const TestUser& user, const QJsonValue& body)
{
    return send("POST", path, user, compact(body), {});
}

RestReply RestTestClient::patch(const QString& path, const TestUser& user, const QJsonValue& body)
{
    return send("PATCH", path, user, compact(body), {});
}

RestReply RestTestClient::remove(const QString& path, const TestUser& user)
{
    return send("DELETE", path, user, {}, {});
}

RestReply RestTestClient::rpc(const QString& name, const TestUser& user, const QJsonObject& arguments)
{
    // A function call does not ask for written rows back, so the Prefer header is left out.
    Options options;
    options.returnRows = false;
    return send("POST", QStringLiteral("rpc/") + name, user, compact(arguments), options);
}

RestReply RestTestClient::wait(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Caps the wait at 15 seconds so that a server that never answers cannot hang the run. If no
    // response has arrived by then, status is 0 and the body is empty.
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    RestReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.json = QJsonDocument::fromJson(result.body);
    // The reply is deleted later by the event loop, the way Qt asks for, since it may still have
    // events pending.
    reply->deleteLater();
    return result;
}
