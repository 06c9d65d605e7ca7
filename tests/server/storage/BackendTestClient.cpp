/*
 * Sends requests to a running test server and blocks until each has its answer, handed back as a
 * BackendReply. signUp(), signIn() and callFunction() build on postJson(), which goes through
 * send(); wait() then turns the asynchronous network reply into a finished result. open() uses
 * wait() too but adds no headers, while sendRaw() writes the request by hand on a socket of its
 * own. The constructor copies the server's address and key, so a client does not notice if they
 * change later.
 */
#include "BackendTestClient.h"

#include "support/TestServer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

// A body that is no JSON object gives an empty object, so lookups in it yield empty values instead
// of an error.
QJsonObject BackendReply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// Names match in any case and the first match wins. An empty result can mean a missing header or
// an empty one.
QByteArray BackendReply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

BackendTestClient::BackendTestClient(const TestServer& server)
    : m_base(server.url()), m_anonKey(server.anonKey().toLatin1())
{}

// Working on encoded bytes keeps escapes such as %20 as the caller wrote them. The slash is added
// here, so the target must not begin with one.
QUrl BackendTestClient::url(const QByteArray& target) const
{
    return QUrl::fromEncoded(m_base.toEncoded() + '/' + target, QUrl::StrictMode);
}

TestAccount BackendTestClient::signUp(const QString& email)
{
    const QString password = u"correct horse battery"_s;
    const BackendReply reply =
        postJson("auth/v1/signup", {}, {{u"email"_s, email}, {u"password"_s, password}});
    const QJsonObject answer = reply.json();
    // When the sign-up fails, id and token come out empty while email and password are still
    // filled in, so callers have to look at the id.
    return {answer.value(u"user"_s).toObject().value(u"id"_s).toString(), email, password,
            answer.value(u"access_token"_s).toString().toLatin1()};
}

BackendReply BackendTestClient::signIn(const QString& email, const QString& password)
{
    return postJson("auth/v1/token?grant_type=password", {},
                    {{u"email"_s, email}, {u"password"_s, password}});
}

BackendReply BackendTestClient::send(const QByteArray& method, const QByteArray& target,
                                     const QByteArray& body, const Options& options)
{
    QNetworkRequest request(url(target));
    // Redirects are handed back as answers, so a test sees the 3xx status itself and not the page
    // behind it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (options.apiKey) {
        request.setRawHeader("apikey", m_anonKey);
    }
    if (!options.token.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + options.token);
    }
    // Set last, so a caller's header replaces an apikey or Authorization header set above, since
    // setRawHeader() overwrites.
    for (const auto& [name, value] : options.headers) {
        request.setRawHeader(name, value);
    }
    return wait(m_network.sendCustomRequest(request, method, body));
}

BackendReply BackendTestClient::sendRaw(const QByteArray& method, const QByteArray& target,
                                        const QByteArray& body, const Options& options)
{
    QByteArray request = method + " /" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (options.apiKey) {
        request += "apikey: " + m_anonKey + "\r\n";
    }
    if (!options.token.isEmpty()) {
        request += "Authorization: Bearer " + options.token + "\r\n";
    }
    for (const auto& [name, value] : options.headers) {
        request += name + ": " + value + "\r\n";
    }
    // The length counts the bytes of the body, and the blank line ends the head.
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;

    QTcpSocket socket;
    socket.connectToHost(m_base.host(), quint16(m_base.port()));
    // Without a connection the reply keeps status 0, which no HTTP answer has.
    if (!socket.waitForConnected(5000)) {
        return {};
    }
    socket.write(request);
    QByteArray answer;
    const QDeadlineTimer deadline(10000);
    // Waits in steps of 100 ms until the head is complete, the server closes the connection or ten
    // seconds have passed.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
        if (answer.contains("\r\n\r\n")) {
            break; // the status line and the head are what the callers look at
        }
    }
    // The headers are not filled in, so header() finds nothing on a reply made here, and the body
    // is whatever arrived together with the head.
    BackendReply reply;
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    // "HTTP/1.1 403 Forbidden" splits at the spaces and its second piece gives 403; with no answer
    // there is no second piece and the status is 0.
    reply.status = statusLine.size() > 1 ? statusLine[1].toInt() : 0;
    reply.body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    return reply;
}

BackendReply BackendTestClient::open(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return wait(m_network.get(request));
}

BackendReply BackendTestClient::postJson(const QByteArray& target, const QByteArray& token,
                                         const QJsonObject& body)
{
    Options options;
    options.token = token;
    options.headers = {{"Content-Type", "application/json"}};
    return send("POST", target, QJsonDocument(body).toJson(QJsonDocument::Compact), options);
}

BackendReply BackendTestClient::callFunction(const QString& name, const QByteArray& token,
                                             const QJsonObject& body)
{
    return postJson("functions/v1/" + name.toLatin1(), token, body);
}

BackendReply BackendTestClient::wait(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished does not signal again, so entering the loop then would
    // block for good.
    if (!reply->isFinished()) {
        loop.exec();
    }
    BackendReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    // The reply is released here, after everything of use has been copied out of it.
    reply->deleteLater();
    return result;
}
