/*
 * Serves one websocket client: receive() reads each text or binary frame, restarts the idle timer
 * and hands the message to join(), leave() or renewToken() by its event. A joined channel is held
 * in m_channels by topic, its subscriptions in the shared index, its size in the byte counts of
 * the socket and the user; dropChannel() undoes these together. Methods that add, drop or renew a
 * channel on a live socket finish with channelsChanged(), which brings the expiry and grace timers
 * into line. Messages leave through send(), which falls silent once m_cutOff is set.
 */
#include "RealtimeConnection.h"

#include "RowChange.h"
#include "TableColumns.h"
#include "core/ServerContext.h"
#include "rest/RestSchema.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QWebSocket>

#include <algorithm>

Q_LOGGING_CATEGORY(lcRealtimeConnection, "vornelo.server.realtime")

namespace {

const QString topicPrefix = QStringLiteral("realtime:");
// Tokens that live longer are looked at again after this wait.
constexpr std::chrono::milliseconds longestExpiryWait = std::chrono::hours(1);

// Only the tables behind the row interface have changes to follow.
TableColumns followableColumns(Database& db, const QString& table)
{
    // A table outside the relations gets empty columns, and mismatchWith() then judges the
    // subscription against those.
    return RestSchema::relations().contains(table) ? TableColumns::load(db, table) : TableColumns();
}

PhoenixMessage realtimeConnectionRefusal(const PhoenixMessage& message, const QString& reason)
{
    return PhoenixMessage::reply(message.topic, message.ref, QStringLiteral("error"),
                                 {{QStringLiteral("reason"), reason}});
}

// The topic must carry the prefix, as join() ensures: "realtime:room" gives the "channel" field
// "room".
PhoenixMessage systemMessage(const QString& topic, const QString& extension, const QString& status,
                             const QString& text)
{
    return PhoenixMessage::push(topic, QStringLiteral("system"),
                                {{QStringLiteral("extension"), extension},
                                 {QStringLiteral("status"), status},
                                 {QStringLiteral("message"), text},
                                 {QStringLiteral("channel"), topic.mid(topicPrefix.size())}});
}

quint64 nextSerial()
{
    // Serials begin at 1. RealtimeFeed::broadcast() starts with 0 for "no socket looked up yet",
    // so 0 must stay unused.
    static quint64 last = 0;
    return ++last;
}

} // namespace

RealtimeConnection::RealtimeConnection(ServerContext& context, QWebSocket* socket,
                                       const RealtimeLimits& limits, SubscriptionIndex& index,
                                       UserChannelBytes& userBytes, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_limits(limits)
    , m_index(index)
    , m_userBytes(userBytes)
    , m_serial(nextSerial())
    , m_socket(socket)
{
    m_socket->setParent(this);
    // Text goes back to UTF-8 bytes so that both kinds of frame share receive().
    connect(m_socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& text) { receive(text.toUtf8()); });
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &RealtimeConnection::receive);
    connect(m_socket, &QWebSocket::disconnected, this, &RealtimeConnection::closed);

    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(limits.idleTimeout);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        qCInfo(lcRealtimeConnection) << "closing a socket that sent nothing for" << m_idleTimer.interval()
                                     << "ms";
        m_socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("heartbeat timeout"));
    });
    // Only receive() restarts this timer, so Pings and Pongs alone do not keep a socket open.
    m_idleTimer.start();

    m_expiryTimer.setSingleShot(true);
    connect(&m_expiryTimer, &QTimer::timeout, this, &RealtimeConnection::closeExpiredChannels);

    m_graceTimer.setSingleShot(true);
    m_graceTimer.setInterval(limits.joinGrace);
    connect(&m_graceTimer, &QTimer::timeout, this, [this] {
        qCInfo(lcRealtimeConnection) << "closing a socket without a channel of a signed-in user";
        m_socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                        QStringLiteral("join a channel with a user's access token"));
    });
    m_graceTimer.start();

    watchControlFrames();
}

// The index and the users' byte counts outlive this object, so each channel must be taken out of
// them here.
RealtimeConnection::~RealtimeConnection()
{
    while (!m_channels.empty()) {
        const QString topic = m_channels.begin()->first;
        dropChannel(topic);
    }
}

// The reader is found by its signals' signatures at run time. countControlFrame() is looked up by
// its text too: it must stay a slot without parameters, and a new name has to be changed in the
// string as well.
void RealtimeConnection::watchControlFrames()
{
    // The websocket answers Pings itself and reports neither the Pings nor the
    // Pongs it receives; its frame reader, a child of it, signals both.
    const QMetaMethod count = staticMetaObject.method(staticMetaObject.indexOfSlot("countControlFrame()"));
    for (QObject* child : m_socket->children()) {
        const QMetaObject* reader = child->metaObject();
        const int ping = reader->indexOfSignal("pingReceived(QByteArray)");
        const int pong = reader->indexOfSignal("pongReceived(QByteArray)");
        if (ping >= 0 && pong >= 0) {
            m_controlClock.start();
            connect(child, reader->method(ping), this, count);
            connect(child, reader->method(pong), this, count);
            return;
        }
    }
    qCWarning(lcRealtimeConnection) << "cannot count the control frames of a socket: this Qt's websocket has "
                                       "no frame reader that signals them";
}

// Counts in windows of at least a second. A window begins with the first frame that arrives after
// the last one ran out: with a start at 0, a frame at 1500 ms opens a new window at 1500, not at
// 1000.
void RealtimeConnection::countControlFrame()
{
    const qint64 now = m_controlClock.elapsed();
    if (now - m_controlSecondStart >= 1000) {
        m_controlSecondStart = now;
        m_controlFrames = 0;
    }
    // With a limit of 10, the tenth frame of a window passes and the eleventh closes the socket.
    // The m_cutOff test keeps further frames from queuing a second close.
    if (++m_controlFrames <= m_limits.maxControlFramesPerSecond || m_cutOff) {
        return;
    }
    qCInfo(lcRealtimeConnection) << "closing a socket that sends more than"
                                 << m_limits.maxControlFramesPerSecond << "Pings and Pongs a second";
    // Closed on the next turn: the websocket is still reading its frames.
    m_cutOff = true;
    QMetaObject::invokeMethod(
        m_socket,
        [socket = m_socket] {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                          QStringLiteral("too many control frames"));
        },
        Qt::QueuedConnection);
}

// The pointer leads into the map's entry. It survives joins on other topics and sees a renewed
// token, but dangles once this channel is dropped.
const ChannelToken::Grant* RealtimeConnection::grantOf(const QString& topic) const
{
    const auto channel = m_channels.find(topic);
    return channel == m_channels.end() ? nullptr : &channel->second.grant;
}

// Does not check that the topic is joined; the feed asks grantOf() first.
void RealtimeConnection::push(const QString& topic, std::span<const qint64> ids, const QJsonObject& data)
{
    QJsonArray idList;
    for (const qint64 id : ids) {
        idList.append(id);
    }
    send(PhoenixMessage::push(topic, QStringLiteral("postgres_changes"),
                              {{QStringLiteral("ids"), idList}, {QStringLiteral("data"), data}}));
}

// The order of the branches matters. Heartbeats and joins come before the lookup, since their
// topics need not be joined. leave() and renewToken() come after it, because they read the channel
// with at(), which throws for an unknown topic.
void RealtimeConnection::receive(const QByteArray& text)
{
    m_idleTimer.start();
    const std::optional<PhoenixMessage> message = PhoenixMessage::parse(text);
    if (!message) {
        qCWarning(lcRealtimeConnection) << "closing a socket that sent a frame that is no Phoenix message";
        // No reply is possible here: without a parsed message there is no topic or ref to answer
        // to.
        m_socket->close(QWebSocketProtocol::CloseCodeProtocolError,
                        QStringLiteral("expected a JSON object with topic, event, payload and ref"));
        return;
    }
    if (message->topic == QStringLiteral("phoenix") && message->event == QStringLiteral("heartbeat")) {
        send(PhoenixMessage::reply(message->topic, message->ref, QStringLiteral("ok")));
    } else if (message->event == QStringLiteral("phx_join")) {
        join(*message);
    } else if (!m_channels.contains(message->topic)) {
        send(realtimeConnectionRefusal(*message, QStringLiteral("unmatched topic")));
    } else if (message->event == QStringLiteral("phx_leave")) {
        leave(*message);
    } else if (message->event == QStringLiteral("access_token")) {
        renewToken(*message);
    } else {
        qCDebug(lcRealtimeConnection) << "ignoring" << message->event << "on" << message->topic;
    }
}

void RealtimeConnection::join(const PhoenixMessage& message)
{
    if (!message.topic.startsWith(topicPrefix)) {
        send(realtimeConnectionRefusal(message, QStringLiteral("unmatched topic")));
        return;
    }
    // A join counts towards the rate from here on, even when a later check refuses it; one with a
    // foreign topic does not.
    if (!mayJoinAgain()) {
        qCInfo(lcRealtimeConnection) << "join refused on" << message.topic << "beyond"
                                     << m_limits.maxJoinsPerMinute << "joins a minute";
        send(
            realtimeConnectionRefusal(message, QStringLiteral("ClientJoinRateLimitReached: Too many joins")));
        return;
    }
    // A second join on a topic replaces the first.
    dropChannel(message.topic);
    // Tested after the old channel is dropped, so a full socket can still rejoin: with 100 of 100
    // channels, the drop leaves 99 and the new join fits.
    if (qsizetype(m_channels.size()) >= m_limits.maxChannels) {
        qCInfo(lcRealtimeConnection) << "join refused on" << message.topic << "beyond" << m_limits.maxChannels
                                     << "channels";
        send(
            realtimeConnectionRefusal(message, QStringLiteral("ChannelRateLimitReached: Too many channels")));
        // The refused join may already have dropped the channel it was to replace, so the timers
        // must follow here too.
        channelsChanged();
        return;
    }
    std::variant<Channel, QString> channel = channelFromJoin(message);
    // Assigning the reason destroys the channel that fitting points to. Both kinds of refusal then
    // take the same way out below.
    if (auto* fitting = std::get_if<Channel>(&channel)) {
        if (std::optional<QString> reason = countChannelBytes(message.topic, *fitting)) {
            channel = *reason;
        }
    }
    if (const QString* reason = std::get_if<QString>(&channel)) {
        qCInfo(lcRealtimeConnection) << "join refused on" << message.topic << *reason;
        send(realtimeConnectionRefusal(message, *reason));
        channelsChanged();
        return;
    }
    // The bytes are counted already, so the entry must be stored now for dropChannel() to give
    // them back. emplace() would keep an existing entry; the drop above made sure there is none.
    const Channel& joined =
        m_channels.emplace(message.topic, std::get<Channel>(std::move(channel))).first->second;
    m_index.add({m_serial, message.topic}, joined.subscriptions);
    QJsonArray subscriptions;
    for (const ChangeSubscription& subscription : joined.subscriptions) {
        subscriptions.append(subscription.toJson());
    }
    // The reply goes out before the system message. The reference joined stays valid across both,
    // as send() only queues a cut-off and drops no channel itself.
    send(PhoenixMessage::reply(message.topic, message.ref, QStringLiteral("ok"),
                               {{QStringLiteral("postgres_changes"), subscriptions}}));
    if (!joined.subscriptions.isEmpty()) {
        send(systemMessage(message.topic, QStringLiteral("postgres_changes"), QStringLiteral("ok"),
                           QStringLiteral("Subscribed to PostgreSQL")));
    }
    channelsChanged();
}

// Changes nothing on the connection, so a refusal leaves nothing to undo. A missing "config" or
// "postgres_changes" counts as empty, while null is refused; for "access_token", null is the same
// as missing.
std::variant<RealtimeConnection::Channel, QString>
RealtimeConnection::channelFromJoin(const PhoenixMessage& message) const
{
    const QJsonValue config = message.payload.value(QStringLiteral("config"));
    if (!config.isUndefined() && !config.isObject()) {
        return QStringLiteral("\"config\" must be an object");
    }
    const QJsonValue changes = config.toObject().value(QStringLiteral("postgres_changes"));
    if (!changes.isUndefined() && !changes.isArray()) {
        return QStringLiteral("\"postgres_changes\" must be a list");
    }
    const QJsonValue token = message.payload.value(QStringLiteral("access_token"));
    if (!token.isUndefined() && !token.isNull() && !token.isString()) {
        return QStringLiteral("\"access_token\" must be text");
    }

    Channel channel;
    channel.joinRef = message.ref;
    // Without a token of its own the channel acts with the anon key it connected with.
    const QByteArray tokenText = token.isString() ? token.toString().toUtf8() : m_context.anonKey();
    auto checked = ChannelToken::check(m_context, tokenText, QDateTime::currentDateTimeUtc());
    if (const auto* refused = std::get_if<ChannelToken::Refusal>(&checked)) {
        return refused->reason();
    }
    channel.grant = std::get<ChannelToken::Grant>(std::move(checked));

    // Tested before the loop, so an overlong list costs no parsing and no column lookups.
    if (changes.toArray().size() > m_limits.maxSubscriptionsPerChannel) {
        return QStringLiteral("Too many postgres_changes: at most %1 on a channel")
            .arg(m_limits.maxSubscriptionsPerChannel);
    }
    // The first entry that fails refuses the whole join; a channel never starts with part of its
    // subscriptions.
    for (const QJsonValue& entry : changes.toArray()) {
        QString error;
        std::optional<ChangeSubscription> subscription = ChangeSubscription::parse(entry, error);
        if (!subscription) {
            return error;
        }
        // The limit is in UTF-8 bytes, not characters: 60 times "é" is 120 bytes and breaks a
        // limit of 100.
        if (const auto& filter = subscription->filter();
            filter && filter->value.toUtf8().size() > m_limits.maxFilterValueBytes) {
            return QStringLiteral("postgres_changes filter value is longer than %1 bytes")
                .arg(m_limits.maxFilterValueBytes);
        }
        if (const auto mismatch =
                subscription->mismatchWith(followableColumns(m_context.db(), subscription->table()))) {
            return *mismatch;
        }
        channel.subscriptions.append(std::move(*subscription));
    }
    return channel;
}

// A numeric or null join ref counts as nothing. Topic "realtime:room" with join ref "1" makes 13 +
// 1 = 14 bytes, plus those of the subscriptions.
std::optional<QString> RealtimeConnection::countChannelBytes(const QString& topic, Channel& channel)
{
    qint64 bytes =
        topic.toUtf8().size() + (channel.joinRef.isString() ? channel.joinRef.toString().toUtf8().size() : 0);
    for (const ChangeSubscription& subscription : std::as_const(channel.subscriptions)) {
        bytes += subscription.bytes();
    }
    // The socket's limit comes first because take() below changes the user's count: a refusal at
    // this point has nothing to give back.
    if (m_channelBytes + bytes > m_limits.maxChannelBytesPerSocket) {
        return QStringLiteral("Too many channels: they hold more than %1 bytes on a socket")
            .arg(m_limits.maxChannelBytesPerSocket);
    }
    if (channel.grant.caller.isUser()) {
        if (!m_userBytes.take(channel.grant.caller.userId, bytes)) {
            return QStringLiteral("Too many channels: they hold more than %1 bytes for a user")
                .arg(m_limits.maxChannelBytesPerUser);
        }
        // Kept apart from the grant, since renewToken() can put another user there while the bytes
        // must go back to the one who was charged.
        channel.bytesOwner = channel.grant.caller.userId;
    }
    channel.bytes = bytes;
    m_channelBytes += bytes;
    return std::nullopt;
}

// Does nothing for an unknown topic, which join() relies on. It neither tells the client nor
// touches the timers; callers on a live socket do both as needed.
void RealtimeConnection::dropChannel(const QString& topic)
{
    const auto channel = m_channels.find(topic);
    if (channel == m_channels.end()) {
        return;
    }
    m_index.remove({m_serial, topic});
    m_channelBytes -= channel->second.bytes;
    if (!channel->second.bytesOwner.isEmpty()) {
        m_userBytes.giveBack(channel->second.bytesOwner, channel->second.bytes);
    }
    m_channels.erase(channel);
}

// The join ref is copied before the entry goes, since phx_close carries the ref of the join, and
// the reply that of the leave message.
void RealtimeConnection::leave(const PhoenixMessage& message)
{
    const QJsonValue joinRef = m_channels.at(message.topic).joinRef;
    dropChannel(message.topic);
    send(PhoenixMessage::reply(message.topic, message.ref, QStringLiteral("ok")));
    send(PhoenixMessage{message.topic, QStringLiteral("phx_close"), {}, joinRef});
    channelsChanged();
}

// A message without a token text leaves the channel as it is, but a token that fails the check
// closes it.
void RealtimeConnection::renewToken(const PhoenixMessage& message)
{
    const QJsonValue token = message.payload.value(QStringLiteral("access_token"));
    if (!token.isString()) {
        qCDebug(lcRealtimeConnection)
            << "ignoring an access_token message without a token on" << message.topic;
        return;
    }
    auto checked = ChannelToken::check(m_context, token.toString().toUtf8(), QDateTime::currentDateTimeUtc());
    if (const auto* refused = std::get_if<ChannelToken::Refusal>(&checked)) {
        shutDownChannel(message.topic, refused->message);
        return;
    }
    // Only the grant is replaced; the subscriptions, the join ref and the counted bytes stay as
    // joined.
    m_channels.at(message.topic).grant = std::get<ChannelToken::Grant>(std::move(checked));
    channelsChanged();
}

// The topic is read again after the entry is erased, so it must not be a reference to a key in
// m_channels. The channel has to exist.
void RealtimeConnection::shutDownChannel(const QString& topic, const QString& reason)
{
    qCInfo(lcRealtimeConnection) << "closing channel" << topic << reason;
    const QJsonValue joinRef = m_channels.at(topic).joinRef;
    dropChannel(topic);
    send(systemMessage(topic, QStringLiteral("system"), QStringLiteral("error"), reason));
    send(PhoenixMessage{topic, QStringLiteral("phx_close"), {}, joinRef});
    channelsChanged();
}

void RealtimeConnection::closeExpiredChannels()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Collected with copied topics first: shutDownChannel() erases entries, which would break a
    // loop over m_channels.
    QList<std::pair<QString, QDateTime>> expired;
    for (const auto& [topic, channel] : m_channels) {
        if (channel.grant.expiresAt && *channel.grant.expiresAt <= now) {
            expired.append({topic, *channel.grant.expiresAt});
        }
    }
    for (const auto& [topic, expiresAt] : expired) {
        shutDownChannel(topic, ChannelToken::expiredMessage(expiresAt, now));
    }
    // Needed even when nothing has expired: the timer is single-shot, and after a capped wait it
    // must be set for the rest.
    channelsChanged();
}

// Must run after each change to the channels or their grants, or the timers would go by tokens
// that are gone.
void RealtimeConnection::channelsChanged()
{
    scheduleExpiryCheck();
    const bool signedIn = std::any_of(m_channels.begin(), m_channels.end(),
                                      [](const auto& entry) { return entry.second.grant.caller.isUser(); });
    if (signedIn) {
        // A running grace is not restarted: with 10 seconds of grace, a join without a user at
        // second 8 leaves 2. When the last channel of a user goes, a full grace begins.
        m_graceTimer.stop();
    } else if (!m_graceTimer.isActive()) {
        m_graceTimer.start();
    }
}

// One timer serves all channels, set for the earliest expiry; tokens without an expiry are passed
// over.
void RealtimeConnection::scheduleExpiryCheck()
{
    std::optional<QDateTime> earliest;
    for (const auto& [topic, channel] : m_channels) {
        if (channel.grant.expiresAt && (!earliest || *channel.grant.expiresAt < *earliest)) {
            earliest = channel.grant.expiresAt;
        }
    }
    if (!earliest) {
        m_expiryTimer.stop();
        return;
    }
    // Negative for a token already past its time; the clamp makes that 0, so the check runs as
    // soon as the event loop is free. A token with 90 minutes left is looked at after 60, then
    // after the remaining 30.
    const qint64 wait = QDateTime::currentDateTimeUtc().msecsTo(*earliest);
    m_expiryTimer.start(
        std::clamp(std::chrono::milliseconds(wait), std::chrono::milliseconds(0), longestExpiryWait));
}

// A sliding minute. With a limit of 2 and joins at seconds 0 and 30, a third is refused at 59 and
// allowed at 60, when the first drops out. Refused tries are not remembered, so they do not
// lengthen the wait.
bool RealtimeConnection::mayJoinAgain()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_recentJoins.removeIf([now](qint64 joined) { return now - joined >= 60 * 1000; });
    if (m_recentJoins.size() >= m_limits.maxJoinsPerMinute) {
        return false;
    }
    m_recentJoins.append(now);
    return true;
}

void RealtimeConnection::send(const PhoenixMessage& message)
{
    if (m_cutOff) {
        return;
    }
    // Each message is measured once it is queued, so the one that passes the limit is already in
    // the buffer when the socket is cut off.
    m_socket->sendTextMessage(message.toJson());
    checkQueuedOutput();
}

void RealtimeConnection::checkQueuedOutput()
{
    if (!m_cutOff && m_socket->bytesToWrite() > m_limits.maxQueuedBytes) {
        qCInfo(lcRealtimeConnection) << "closing a socket that leaves more than" << m_limits.maxQueuedBytes
                                     << "bytes unread";
        // Closed on the next turn: a change may be on its way to the other sockets.
        m_cutOff = true;
        // abort() discards the queued output, where a Close frame would have to wait behind all
        // that the client leaves unread.
        QMetaObject::invokeMethod(m_socket, &QWebSocket::abort, Qt::QueuedConnection);
    }
}

#include "moc_RealtimeConnection.cpp"
