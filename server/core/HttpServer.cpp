#include "HttpServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcHttp, "vornelo.server.http")

namespace {

// Looks at the request head of every new connection before the HTTP server
// does: connections taken over elsewhere never reach the HTTP parser, the
// rest are queued for it with their request still unread.
class RequestHeadSplitter : public QTcpServer
{
public:
    using TakeOver = std::function<bool(QTcpSocket* socket, const QByteArray& head)>;

    RequestHeadSplitter(TakeOver takeOver, QObject* parent)
        : QTcpServer(parent), m_takeOver(std::move(takeOver))
    {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [socket] { socket->deleteLater(); });
    }

private:
    static constexpr qsizetype longestHead = 16 * 1024;

    void inspect(QTcpSocket* socket)
    {
        const QByteArray start = socket->peek(longestHead);
        const qsizetype headEnd = start.indexOf("\r\n\r\n");
        if (headEnd < 0 && start.size() < longestHead) {
            return; // the head is not complete yet
        }
        disconnect(socket, nullptr, this, nullptr);
        if (headEnd >= 0 && m_takeOver(socket, start.left(headEnd))) {
            return;
        }
        addPendingConnection(socket);
        emit newConnection();
        // The HTTP server listens for readyRead from now on; the request is buffered already.
        QMetaObject::invokeMethod(socket, &QIODevice::readyRead, Qt::QueuedConnection);
    }

    TakeOver m_takeOver;
};

// Whether the request head asks to upgrade the connection to a websocket.
bool asksForWebSocket(const QList<QByteArray>& headLines)
{
    for (const QByteArray& line : headLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Upgrade", Qt::CaseInsensitive) == 0) {
            return line.mid(colon + 1).trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
        }
    }
    return false;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

QList<std::pair<QString, QString>> decodeQuery(const QUrl& url)
{
    QList<std::pair<QString, QString>> items;
    const QByteArray encoded = url.query(QUrl::FullyEncoded).toUtf8();
    if (encoded.isEmpty()) {
        return items;
    }
    for (const QByteArray& part : encoded.split('&')) {
        if (part.isEmpty()) {
            continue;
        }
        const qsizetype equals = part.indexOf('=');
        const QByteArray name = equals < 0 ? part : part.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
        items.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return items;
}

HttpRequest toHttpRequest(const QHttpServerRequest& request)
{
    HttpRequest result;
    result.method = methodName(request.method());
    result.url = request.url();
    result.path = request.url().path(QUrl::FullyDecoded);
    result.query = decodeQuery(request.url());
    result.headers = request.headers();
    result.body = request.body();
    return result;
}

void writeResponse(QHttpServerResponder& responder, const HttpResponse& response)
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    bool hasLength = false;
    for (const auto& [name, value] : response.headers) {
        responder.writeHeader(name, value);
        hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (!response.body.isEmpty() || response.status != 204) {
        responder.writeHeader("Content-Type", response.contentType);
    }
    if (!hasLength) {
        responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    }
    responder.writeBody(response.body);
}

} // namespace

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

bool HttpRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString HttpRequest::queryValue(const QString& name) const
{
    for (const auto& [key, value] : query) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

bool HttpRequest::hasQueryItem(const QString& name) const
{
    for (const auto& item : query) {
        if (item.first == name) {
            return true;
        }
    }
    return false;
}

QByteArray HttpRequest::bearerToken() const
{
    const QByteArray authorization = header("Authorization").trimmed();
    if (authorization.size() > 7 && authorization.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0) {
        return authorization.mid(7).trimmed();
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const QJsonValue& value)
{
    HttpResponse response;
    response.status = status;
    if (value.isArray()) {
        response.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else if (value.isObject()) {
        response.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else {
        // A bare scalar (a remote procedure's text or number answer).
        response.body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        response.body = response.body.mid(1, response.body.size() - 2);
    }
    return response;
}

HttpResponse HttpResponse::noContent(int status)
{
    HttpResponse response;
    response.status = status;
    return response;
}

HttpResponse HttpResponse::html(int status, const QByteArray& page)
{
    HttpResponse response;
    response.status = status;
    response.body = page;
    response.contentType = "text/html; charset=utf-8";
    return response;
}

HttpResponse HttpResponse::redirect(const QUrl& location)
{
    HttpResponse response;
    response.status = 303;
    response.contentType = "text/plain";
    response.headers.append({"Location", location.toEncoded()});
    return response;
}

HttpServer::HttpServer(QObject* parent) : QAbstractHttpServer(parent) {}

void HttpServer::addRoute(const QString& pathPrefix, RouteHandler handler)
{
    m_routes.append({pathPrefix, std::move(handler)});
    std::stable_sort(m_routes.begin(), m_routes.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void HttpServer::addRoute(const QString& pathPrefix, std::function<HttpResponse(const HttpRequest&)> handler)
{
    addRoute(pathPrefix, [handler = std::move(handler)](const HttpRequest& request, ReplyCallback reply) {
        reply(handler(request));
    });
}

void HttpServer::addConnectionRoute(const QString& path, ConnectionHandler handler)
{
    m_connectionRoutes.append({path, std::move(handler)});
}

quint16 HttpServer::listenOnLoopback(quint16 port)
{
    auto* tcpServer = new RequestHeadSplitter(
        [this](QTcpSocket* socket, const QByteArray& head) { return takeOverConnection(socket, head); },
        this);
    if (!tcpServer->listen(QHostAddress::LocalHost, port)) {
        qCWarning(lcHttp) << "cannot listen:" << tcpServer->errorString();
        delete tcpServer;
        return 0;
    }
    bind(tcpServer);
    const quint16 bound = tcpServer->serverPort();
    m_baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(bound));
    return bound;
}

bool HttpServer::takeOverConnection(QTcpSocket* socket, const QByteArray& head) const
{
    const QList<QByteArray> lines = head.split('\n');
    // "GET /path?query HTTP/1.1"
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "GET" || !asksForWebSocket(lines)) {
        return false;
    }
    const QUrl target = QUrl::fromEncoded(requestLine[1]);
    for (const auto& [path, handler] : m_connectionRoutes) {
        if (target.path() == path) {
            handler(socket, target);
            return true;
        }
    }
    return false;
}

const RouteHandler* HttpServer::findRoute(const QString& path) const
{
    for (const auto& [prefix, handler] : m_routes) {
        if (path.startsWith(prefix)) {
            return &handler;
        }
    }
    return nullptr;
}

bool HttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const HttpRequest httpRequest = toHttpRequest(request);
    const RouteHandler* handler = findRoute(httpRequest.path);
    if (!handler) {
        return false;
    }
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    QPointer<QTcpSocket> guard(socket);
    auto answered = std::make_shared<bool>(false);
    try {
        (*handler)(httpRequest, [responder, guard, answered](HttpResponse response) {
            if (*answered || !guard) {
                return;
            }
            *answered = true;
            writeResponse(*responder, response);
        });
    } catch (const std::exception& error) {
        qCWarning(lcHttp) << "request failed:" << httpRequest.method << httpRequest.path << error.what();
        if (guard && !*answered) {
            *answered = true;
            writeResponse(*responder,
                          HttpResponse::json(500, QJsonObject{{QStringLiteral("message"),
                                                               QStringLiteral("internal error")}}));
        }
    }
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    writeResponse(responder,
                  HttpResponse::json(404, QJsonObject{{QStringLiteral("message"),
                                                       QStringLiteral("no route for this path")}}));
}
