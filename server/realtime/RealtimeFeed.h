#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QWebSocketServer>

#include <chrono>

class HttpServer;
class QTcpSocket;
class QUrl;
class RealtimeConnection;
class ServerContext;

// The realtime feed at "/realtime/v1/websocket": Phoenix channels over a
// websocket that pass on every row change made through the server to the
// channels whose token may read the row.
class RealtimeFeed : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultIdleTimeout = std::chrono::seconds(60);

    explicit RealtimeFeed(ServerContext& context, std::chrono::milliseconds idleTimeout = defaultIdleTimeout,
                          QObject* parent = nullptr);

    // Has the server hand over the connections that ask for the feed's path.
    void attachTo(HttpServer& server);
    // Upgrades a connection whose request, still unread, asked for the feed;
    // refuses it when the "apikey" is not the anon key.
    void takeOver(QTcpSocket* socket, const QUrl& target);

private:
    void accept();
    void broadcast(const QString& table, const QString& type, const QJsonObject& record,
                   const QJsonObject& oldRecord);

    ServerContext& m_context;
    std::chrono::milliseconds m_idleTimeout;
    QWebSocketServer m_server;
    QList<RealtimeConnection*> m_connections;
};
