#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

class QTcpServer;
class QTcpSocket;

using HeaderPairs = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path;      // percent-decoded, e.g. "/rest/v1/tasks"
    // Query items in their order, names and values percent-decoded ("+" stays "+").
    QList<std::pair<QString, QString>> query;
    HeaderPairs headers;
    QByteArray body;

    // The first header of that name (names compare without case), or empty.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The first query item of that name, or an empty string.
    QString queryValue(const QString& name) const;
    bool hasQueryItem(const QString& name) const;
    // The token of an "Authorization: Bearer ..." header, or empty.
    QByteArray bearerToken() const;
};

struct HttpResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    HeaderPairs headers;

    static HttpResponse json(int status, const QJsonValue& value);
    static HttpResponse noContent(int status = 204);
    static HttpResponse html(int status, const QByteArray& page);
    static HttpResponse redirect(const QUrl& location);
};

using ReplyCallback = std::function<void(HttpResponse)>;
// Takes over a connection whose first request is still unread in the socket.
using ConnectionHandler = std::function<void(QTcpSocket* socket, const QUrl& target)>;
// A handler answers exactly once through the callback, now or later.
using RouteHandler = std::function<void(const HttpRequest&, ReplyCallback)>;

// The HTTP/1.1 front of the server: requests go to the handler whose path
// prefix is the longest one that matches; anything else answers 404.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    explicit HttpServer(QObject* parent = nullptr);

    void addRoute(const QString& pathPrefix, RouteHandler handler);
    // A handler that answers at once.
    void addRoute(const QString& pathPrefix, std::function<HttpResponse(const HttpRequest&)> handler);
    // Connections whose first request is a websocket upgrade for exactly this
    // path go to the handler instead of the HTTP dispatch.
    void addConnectionRoute(const QString& path, ConnectionHandler handler);

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, or 0.
    quint16 listenOnLoopback(quint16 port);
    QUrl baseUrl() const { return m_baseUrl; }

private:
    void accept(QTcpServer* listener);
    void dispatch(const HttpRequest& request, const ReplyCallback& reply) const;
    const RouteHandler* findRoute(const QString& path) const;
    bool takeOverConnection(QTcpSocket* socket, const QByteArray& head) const;

    QList<std::pair<QString, RouteHandler>> m_routes;
    QList<std::pair<QString, ConnectionHandler>> m_connectionRoutes;
    QUrl m_baseUrl;
};
