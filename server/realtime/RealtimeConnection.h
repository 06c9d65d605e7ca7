#pragma once

#include "ChangeSubscription.h"
#include "ChannelToken.h"
#include "PhoenixMessage.h"
#include "RealtimeFeed.h"
#include "SubscriptionIndex.h"
#include "UserChannelBytes.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>

#include <map>
#include <optional>
#include <span>

class QWebSocket;
class ServerContext;
struct RowChange;

// One client socket of the realtime feed: its joined channels with their
// tokens and subscriptions, heartbeats, token renewal and expiry.
class RealtimeConnection : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of the socket. A socket that sends nothing for the
    // limits' idle timeout, or joins no channel of a signed-in user within
    // their grace, is closed. The channels' subscriptions are kept in the
    // index under serial(); what the channels hold is counted to their users in userBytes.
    RealtimeConnection(ServerContext& context, QWebSocket* socket, const RealtimeLimits& limits,
                       SubscriptionIndex& index, UserChannelBytes& userBytes, QObject* parent = nullptr);
    ~RealtimeConnection() override;

    // Tells this socket apart from the others of the process.
    quint64 serial() const { return m_serial; }

    // The token that the channel on the topic holds; none when the socket holds no such channel.
    const ChannelToken::Grant* grantOf(const QString& topic) const;
    // Pushes a change to the channel: the ids of its subscriptions that the
    // change matched, as the index found them, and the change's payload data.
    void push(const QString& topic, std::span<const qint64> ids, const QJsonObject& data);
    // Sends a system error to each channel whose token has expired, and closes it.
    void closeExpiredChannels();

    // Cuts the socket off when its client leaves more unsent than the limits
    // allow. The feed calls it after every read of the socket: the websocket
    // answers Pings there on its own.
    void checkQueuedOutput();

signals:
    void closed();

private slots:
    void countControlFrame();

private:
    struct Channel
    {
        QJsonValue joinRef;
        ChannelToken::Grant grant;
        QList<ChangeSubscription> subscriptions;
        qint64 bytes = 0;   // of its topic, join ref and subscriptions, counted to the socket
        QString bytesOwner; // the user they are counted to as well, if any
    };

    void receive(const QByteArray& text);
    void join(const PhoenixMessage& message);
    void leave(const PhoenixMessage& message);
    void renewToken(const PhoenixMessage& message);
    // Reads the join payload into a channel, or answers why it cannot.
    std::variant<Channel, QString> channelFromJoin(const PhoenixMessage& message) const;
    // Counts what the channel holds to the socket and its user, or answers why it does not fit.
    std::optional<QString> countChannelBytes(const QString& topic, Channel& channel);
    // Forgets the channel with its subscriptions.
    void dropChannel(const QString& topic);
    // Sends a system error and closes the channel, as a failed token does.
    void shutDownChannel(const QString& topic, const QString& reason);
    // Follows a change of the joined channels: their expiry, and whether one is a signed-in user's.
    void channelsChanged();
    void scheduleExpiryCheck();
    void send(const PhoenixMessage& message);
    // Has countControlFrame() see the Pings and Pongs the socket receives.
    void watchControlFrames();

    // Whether the socket may join once more now; remembers the join when it may.
    bool mayJoinAgain();

    ServerContext& m_context;
    RealtimeLimits m_limits;
    SubscriptionIndex& m_index;
    UserChannelBytes& m_userBytes;
    const quint64 m_serial;
    qint64 m_channelBytes = 0;   // of all channels
    QList<qint64> m_recentJoins; // milliseconds since the epoch, within the last minute
    QWebSocket* m_socket;
    QTimer m_idleTimer;
    QTimer m_expiryTimer;
    QTimer m_graceTimer; // runs while no channel of a signed-in user is joined
    std::map<QString, Channel> m_channels;
    bool m_cutOff = false; // the client left too much unread, or sent too much; the socket is being closed
    QElapsedTimer m_controlClock;
    qint64 m_controlSecondStart = 0; // on m_controlClock
    int m_controlFrames = 0;         // within the second that began then
};
