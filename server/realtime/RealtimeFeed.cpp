#include "RealtimeFeed.h"

#include "RealtimeConnection.h"
#include "RowChange.h"
#include "TableColumns.h"
#include "core/HttpServer.h"
#include "core/ServerContext.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcRealtimeFeed, "vornelo.server.realtime")

namespace {

// Answers the upgrade request with 403, as Phoenix does for a refused connect.
void refuse(QTcpSocket* socket, const QString& message)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("message"), message}}).toJson(QJsonDocument::Compact);
    socket->write("HTTP/1.1 403 Forbidden\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

} // namespace

RealtimeFeed::RealtimeFeed(ServerContext& context, std::chrono::milliseconds idleTimeout, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_idleTimeout(idleTimeout)
    , m_server(QStringLiteral("vornelo-server realtime"), QWebSocketServer::NonSecureMode)
{
    connect(&m_server, &QWebSocketServer::newConnection, this, &RealtimeFeed::accept);
    connect(&m_context.changes(), &ChangeBus::rowChanged, this, &RealtimeFeed::broadcast);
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
    m_server.handleConnection(socket);
}

void RealtimeFeed::accept()
{
    while (QWebSocket* socket = m_server.nextPendingConnection()) {
        auto* connection = new RealtimeConnection(m_context, socket, m_idleTimeout, this);
        m_connections.append(connection);
        connect(connection, &RealtimeConnection::closed, this, [this, connection] {
            m_connections.removeOne(connection);
            connection->deleteLater();
        });
    }
}

void RealtimeFeed::broadcast(const QString& table, const QString& type, const QJsonObject& record,
                             const QJsonObject& oldRecord)
{
    if (m_connections.isEmpty()) {
        return;
    }
    const RowChange change{table, type, record, oldRecord, QDateTime::currentDateTimeUtc()};
    // The write has committed already: a failure here must not reach the request that made it.
    QJsonObject data;
    try {
        data = change.toPayloadData(TableColumns::load(m_context.db(), table));
    } catch (const std::exception& error) {
        qCWarning(lcRealtimeFeed) << "could not describe a change of" << table << error.what();
        return;
    }
    for (RealtimeConnection* connection : std::as_const(m_connections)) {
        try {
            connection->deliver(change, data);
        } catch (const std::exception& error) {
            qCWarning(lcRealtimeFeed) << "could not pass on a change of" << table << error.what();
        }
    }
}
