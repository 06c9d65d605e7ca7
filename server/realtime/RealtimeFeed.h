#pragma once

#include "SubscriptionIndex.h"
#include "UserChannelBytes.h"
#include "core/LingeringCloses.h"
#include "rest/RowRules.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWebSocketServer>

#include <chrono>
#include <map>
#include <memory>

class HttpServer;
class QTcpSocket;
class QUrl;
class RealtimeConnection;
class ServerContext;

// The realtime feed at "/realtime/v1/websocket": Phoenix channels over a
// websocket that pass on every row change made through the server to the
// channels whose token may read the row.
// What one socket of the feed may take of the server.
struct RealtimeLimits
{
    // A socket that sends nothing for this long is closed.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
    // A socket that has joined no channel of a signed-in user for this long
    // is closed: the anon key alone holds no connection.
    std::chrono::milliseconds joinGrace = std::chrono::seconds(10);
    // Larger frames and messages (continuations included) close the socket.
    qint64 maxMessageBytes = 1024 * 1024;
    // Joins beyond this many channels on one socket are refused.
    int maxChannels = 100;
    // A join with more change subscriptions than this is refused.
    int maxSubscriptionsPerChannel = 100;
    // A join with a longer filter value is refused.
    int maxFilterValueBytes = 256;
    // Joins of channels that would hold more than this, on one socket or for
    // one user on all sockets, are refused; a channel holds its topic, its
    // join's ref and its change subscriptions, counted as their JSON text.
    qint64 maxChannelBytesPerSocket = 128 * 1024;
    qint64 maxChannelBytesPerUser = 1024 * 1024;
    // Joins of one socket within a minute, re-joins included; more are refused.
    int maxJoinsPerMinute = 200;
    // Sockets of one client address; more are refused.
    int maxSocketsPerPeer = 64;
    // A socket whose unsent messages exceed this is closed: its client does not read.
    qint64 maxQueuedBytes = 16 * 1024 * 1024;
    // Pings and Pongs a socket may send in a second; more close it.
    int maxControlFramesPerSecond = 100;
};

class RealtimeFeed : public QObject
{
    Q_OBJECT

public:
    explicit RealtimeFeed(ServerContext& context, RealtimeLimits limits = {}, QObject* parent = nullptr);
    ~RealtimeFeed() override;

    // Has the server hand over the connections that ask for the feed's path.
    void attachTo(HttpServer& server);
    // Upgrades a connection whose request, still unread, asked for the feed;
    // refuses it when the "apikey" is not the anon key, or when its client's
    // address holds as many sockets as it may.
    void takeOver(QTcpSocket* socket, const QUrl& target);

private:
    void accept();
    void broadcast(const QString& table, const QString& type, const QJsonObject& record,
                   const QJsonObject& oldRecord, bool tooLarge);

    ServerContext& m_context;
    RealtimeLimits m_limits;
    RowRules::ReadCheck m_readCheck;
    SubscriptionIndex m_subscriptions;
    UserChannelBytes m_userChannelBytes;
    // Connections whose socket has sent its Close frame, until the client has it.
    LingeringCloses m_closes;
    QWebSocketServer m_server;
    // Connections in their websocket handshake, by the client's port.
    QHash<quint16, QPointer<QTcpSocket>> m_upgrading;
    std::map<quint64, RealtimeConnection*> m_connections; // by their serial()
    // Sockets, handshakes included, by the client's address.
    std::shared_ptr<QHash<QString, int>> m_socketsPerPeer = std::make_shared<QHash<QString, int>>();
};
