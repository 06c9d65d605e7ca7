#include "RealtimeFeed.h"

#include "RealtimeConnection.h"
#include "RowChange.h"
#include "TableColumns.h"
#include "core/HttpServer.h"
#include "core/ServerContext.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

#include <optional>
#include <span>

Q_LOGGING_CATEGORY(lcRealtimeFeed, "vornelo.server.realtime")

namespace {

// What a frame's header adds to its payload, at most.
constexpr qint64 frameHeadRoom = 16;

// Answers the upgrade request with 403, as Phoenix does for a refused
// connect, or with the status line given.
void refuse(QTcpSocket* socket, const QString& message, const QByteArray& statusLine = "403 Forbidden")
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("message"), message}}).toJson(QJsonDocument::Compact);
    socket->write("HTTP/1.1 " + statusLine + "\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

// Counts a socket among its address's for as long as it lives. A child of
// the socket rather than a connection to its signals: the websocket made of
// it drops those before it deletes it.
class SocketShare : public QObject
{
public:
    SocketShare(QTcpSocket* socket, std::shared_ptr<QHash<QString, int>> sockets, QString peer)
        : QObject(socket), m_sockets(std::move(sockets)), m_peer(std::move(peer))
    {
        ++(*m_sockets)[m_peer];
    }
    ~SocketShare() override
    {
        if (--(*m_sockets)[m_peer] == 0) {
            m_sockets->remove(m_peer);
        }
    }

private:
    std::shared_ptr<QHash<QString, int>> m_sockets;
    QString m_peer;
};

} // namespace

RealtimeFeed::RealtimeFeed(ServerContext& context, RealtimeLimits limits, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_limits(limits)
    , m_readCheck(context.db())
    , m_subscriptions(context.changes())
    , m_userChannelBytes(limits.maxChannelBytesPerUser)
    , m_server(QStringLiteral("vornelo-server realtime"), QWebSocketServer::NonSecureMode)
{
    connect(&m_server, &QWebSocketServer::newConnection, this, &RealtimeFeed::accept);
    connect(&m_context.changes(), &ChangeBus::rowChanged, this, &RealtimeFeed::broadcast);
}

RealtimeFeed::~RealtimeFeed()
{
    // Before the subscriptions they hold go.
    qDeleteAll(findChildren<RealtimeConnection*>(Qt::FindDirectChildrenOnly));
}

void RealtimeFeed::attachTo(HttpServer& server)
{
    server.addConnectionRoute(QStringLiteral("/realtime/v1/websocket"),
                              [this](QTcpSocket* socket, const QUrl& target) { takeOver(socket, target); });
}

void RealtimeFeed::takeOver(QTcpSocket* socket, const QUrl& target)
{
    const QUrlQuery query(target);
    if (query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8() != m_context.anonKey()) {
        refuse(socket, QStringLiteral("Invalid API key"));
        return;
    }
    const QString version = query.queryItemValue(QStringLiteral("vsn"));
    if (query.hasQueryItem(QStringLiteral("vsn")) && version != QStringLiteral("1.0.0")) {
        refuse(socket, QStringLiteral("Unsupported protocol version; use vsn=1.0.0"));
        return;
    }
    const QString peer = socket->peerAddress().toString();
    if (m_socketsPerPeer->value(peer) >= m_limits.maxSocketsPerPeer) {
        refuse(socket, QStringLiteral("Too many realtime sockets from this address"),
               "503 Service Unavailable");
        return;
    }
    new SocketShare(socket, m_socketsPerPeer, peer);
    // A frame is read whole from the socket's buffer: the buffer must hold the largest one.
    socket->setReadBufferSize(m_limits.maxMessageBytes + frameHeadRoom);
    m_upgrading.removeIf([](const auto& entry) { return entry.value().isNull(); });
    m_upgrading.insert(socket->peerPort(), socket);
    m_server.handleConnection(socket);
}

void RealtimeFeed::accept()
{
    while (QWebSocket* socket = m_server.nextPendingConnection()) {
        socket->setMaxAllowedIncomingFrameSize(quint64(m_limits.maxMessageBytes));
        socket->setMaxAllowedIncomingMessageSize(quint64(m_limits.maxMessageBytes));
        auto* connection =
            new RealtimeConnection(m_context, socket, m_limits, m_subscriptions, m_userChannelBytes, this);
        // The websocket does not own the connection it was made of; both go together.
        if (const QPointer<QTcpSocket> transport = m_upgrading.take(socket->peerPort())) {
            connect(socket, &QObject::destroyed, transport, &QObject::deleteLater);
            // The websocket closes its connection right after its Close frame
            // (the limits, timeouts and errors all close so): a client still
            // sending would be reset, and could lose the frame and its code.
            m_closes.lingerOnClose(transport);
            // After the websocket's own handling of what arrived, Pongs included.
            connect(transport, &QIODevice::readyRead, connection, &RealtimeConnection::checkQueuedOutput);
        }
        m_connections.emplace(connection->serial(), connection);
        connect(connection, &RealtimeConnection::closed, this, [this, connection] {
            m_connections.erase(connection->serial());
            connection->deleteLater();
        });
    }
}

void RealtimeFeed::broadcast(const QString& table, const QString& type, const QJsonObject& record,
                             const QJsonObject& oldRecord, bool tooLarge)
{
    RowChange change{table, type, record, oldRecord, QDateTime::currentDateTimeUtc()};
    change.tooLarge = tooLarge;
    // Whether a user may read the row is asked once per change, however many
    // channels and sockets the user holds, and the payload is made once, when
    // the first channel is to have it. The write has committed already: a
    // failure here must not reach the request that made it.
    QHash<QString, bool> readable;
    std::optional<QJsonObject> data;
    bool undescribed = false;
    const auto payload = [&]() -> const QJsonObject* {
        if (!data && !undescribed) {
            try {
                data = change.toPayloadData(TableColumns::load(m_context.db(), table));
            } catch (const std::exception& error) {
                qCWarning(lcRealtimeFeed) << "could not describe a change of" << table << error.what();
                undescribed = true;
            }
        }
        return data ? &*data : nullptr;
    };
    // The matches come by socket, in topic order.
    quint64 socket = 0;
    RealtimeConnection* connection = nullptr;
    QList<RealtimeConnection*> expired;
    const auto deliver = [&](const SubscriptionIndex::Channel& channel, std::span<const qint64> ids) {
        if (channel.socket != socket) {
            socket = channel.socket;
            const auto found = m_connections.find(socket);
            connection = found == m_connections.end() ? nullptr : found->second;
        }
        const ChannelToken::Grant* grant = connection ? connection->grantOf(channel.topic) : nullptr;
        if (!grant || !grant->caller.isUser()) {
            return;
        }
        if (grant->expiresAt && *grant->expiresAt <= change.committedAt) {
            if (!expired.contains(connection)) {
                expired.append(connection);
            }
            return;
        }
        try {
            const QString& userId = grant->caller.userId;
            auto known = readable.constFind(userId);
            if (known == readable.constEnd()) {
                known =
                    readable.insert(userId, m_readCheck.canRead(userId, change.table, change.visibleRow()));
            }
            const QJsonObject* described = *known ? payload() : nullptr;
            if (described) {
                connection->push(channel.topic, ids, *described);
            }
        } catch (const std::exception& error) {
            qCWarning(lcRealtimeFeed) << "could not pass on a change of" << table << error.what();
        }
    };
    m_subscriptions.forEachMatch(table, type, change.visibleRow(), deliver);
    // Closing a channel changes the index: only once it has been walked.
    for (RealtimeConnection* holder : std::as_const(expired)) {
        holder->closeExpiredChannels();
    }
}

#include "moc_RealtimeFeed.cpp"
