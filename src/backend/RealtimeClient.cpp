/*
 * Keeps one websocket to the realtime endpoint open, joins a channel for each topic and hands
 * decoded row changes to onChange. start() leads to connectSocket(), which asks for a token, opens
 * the socket and queues the joins; handle() then sorts the incoming frames. Failures of a running
 * connection meet in connectionLost(), which tears down and schedules a retry with growing attempt
 * numbers, while reconnectNow() skips that wait. m_generation numbers the connect attempts, so
 * that a coroutine or signal belonging to an earlier one can tell that it is out of date.
 */
#include "backend/RealtimeClient.h"

#include "backend/LocalBackend.h"
#include "backend/QueryItems.h"
#include "backend/SystemEvents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcRealtime, "com.ostrivagen.vornelo.realtime")

namespace {

QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

// The text form of a value in a log line.
QString textForm(const QJsonValue& value)
{
    // QJsonValue::toString() gives "" for anything but a string, so objects and arrays are written
    // as compact JSON instead.
    switch (value.type()) {
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Undefined:
        return QString();
    default:
        return value.toVariant().toString();
    }
}

// The provider's token; none when it has none or fails. The provider is a
// copy held in this frame, which keeps its captures alive while its coroutine
// runs.
QCoro::Task<std::optional<QString>> askToken(RealtimeClient::TokenProvider provider)
{
    // A std::exception is logged and becomes "no token", so callers handle a failing provider and
    // an empty answer the same way.
    try {
        co_return co_await provider();
    } catch (const std::exception& error) {
        qCWarning(lcRealtime, "token provider failed: %s", error.what());
    }
    co_return std::nullopt;
}

} // namespace

RealtimeClient::RealtimeClient(QObject* parent)
    : RealtimeClient(BackendAddress::fromConfig(), SystemEvents::shared(), parent)
{}

RealtimeClient::RealtimeClient(BackendAddress address, SystemEvents& events, QObject* parent)
    : QObject(parent), m_address(std::move(address)), m_events(events)
{
    m_reconnectTimer.setSingleShot(true);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &RealtimeClient::heartbeat);
    connect(&m_tokenTimer, &QTimer::timeout, this, [this] { renewToken(); });
    // When the timer fires without a network, the attempt is dropped and no new one is scheduled;
    // networkChanged() connects once the network is back.
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (m_networkUp)
            connectSocket();
    });
    // This is what resumes a connect that heldBackByLocalBackend() stopped, since no retry timer
    // runs in that case.
    connect(&LocalBackend::shared(), &LocalBackend::stateChanged, this, [this] {
        if (m_awaitsLocalBackend && LocalBackend::shared().state() == LocalBackend::State::running)
            reconnectNow(QStringLiteral("the local backend runs again"));
    });
}

// Unlike stop(), this does not call onStatus.
RealtimeClient::~RealtimeClient()
{
    m_running = false;
    teardown();
    removeObservers();
}

// handleReply() compares the number of joined topics with the size of this list, so a single entry
// that cannot be joined keeps the client from ever reporting live.
const QList<RealtimeClient::Topic>& RealtimeClient::topics()
{
    static const QList<Topic> list{
        {QStringLiteral("realtime:public:tasks"), QStringLiteral("tasks"), false},
        {QStringLiteral("realtime:public:time_entries"), QStringLiteral("time_entries"), true},
        {QStringLiteral("realtime:public:projects"), QStringLiteral("projects"), false},
        {QStringLiteral("realtime:public:trips"), QStringLiteral("trips"), true},
    };
    return list;
}

std::optional<QUrl> RealtimeClient::socketURL(const BackendAddress& address)
{
    const QUrl base(address.baseUrl, QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty())
        return std::nullopt;
    QUrl url;
    // A local backend without TLS is reached without it here as well.
    url.setScheme(base.scheme() == QLatin1String("http") ? QStringLiteral("ws") : QStringLiteral("wss"));
    url.setHost(base.host());
    // A base without an explicit port yields -1, which setPort() takes as "the default of the
    // scheme".
    url.setPort(base.port());
    url.setPath(QStringLiteral("/realtime/v1/websocket"));
    url = appendingQueryItems(
        url, {{QStringLiteral("apikey"), address.anonKey}, {QStringLiteral("vsn"), QStringLiteral("1.0.0")}});
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QJsonObject RealtimeClient::joinMessage(const Topic& topic, const QString& userId, const QString& token,
                                        const QString& ref)
{
    QJsonObject subscription{
        {QStringLiteral("event"), QStringLiteral("*")},
        {QStringLiteral("schema"), QStringLiteral("public")},
        {QStringLiteral("table"), topic.table},
    };
    // Limits the subscription to rows whose user_id equals the given user; for user "u1" the
    // filter reads "user_id=eq.u1".
    if (topic.filterByUser)
        subscription.insert(QStringLiteral("filter"), QStringLiteral("user_id=eq.") + userId);
    const QJsonObject config{{QStringLiteral("postgres_changes"), QJsonArray{subscription}}};
    return QJsonObject{
        {QStringLiteral("topic"), topic.topic},
        {QStringLiteral("event"), QStringLiteral("phx_join")},
        {QStringLiteral("ref"), ref},
        {QStringLiteral("payload"),
         QJsonObject{{QStringLiteral("config"), config}, {QStringLiteral("access_token"), token}}},
    };
}

// For the user already running only the provider is replaced: the connection stays up, and the
// next token check or connect asks the new provider. For another user, or after stop(), the
// attempt count and the resync memory start afresh, and connectSocket() tears down whatever was
// open.
void RealtimeClient::start(const QString& userId, TokenProvider tokenProvider)
{
    m_tokenProvider = std::move(tokenProvider);
    if (m_running && m_userId == userId)
        return;
    m_userId = userId;
    m_running = true;
    m_everJoined = false;
    m_attempt = 0;
    installObservers();
    connectSocket();
}

void RealtimeClient::stop()
{
    m_running = false;
    m_awaitsLocalBackend = false;
    m_reconnectTimer.stop();
    teardown();
    removeObservers();
    m_userId.reset();
    m_tokenProvider = nullptr;
    // Reported last, when the state is already cleared, so a callback that calls start() again is
    // not undone by the rest of this method.
    reportStatus(false);
}

// For events that make an immediate try worthwhile, such as waking up. The pending retry is
// cancelled and the backoff starts again from its first delay.
void RealtimeClient::reconnectNow(const QString& reason)
{
    if (!m_running)
        return;
    qCInfo(lcRealtime, "reconnect now: %s", qUtf8Printable(reason));
    m_attempt = 0;
    m_reconnectTimer.stop();
    teardown();
    reportStatus(false);
    connectSocket();
}

void RealtimeClient::reportStatus(bool live)
{
    if (m_isConnected == live)
        return;
    // Stored before the callback runs, so a nested report of the same status ends at the check
    // above.
    m_isConnected = live;
    if (onStatus)
        onStatus(live);
}

QString RealtimeClient::nextRef()
{
    return QString::number(++m_refCounter);
}

// Besides answering, this records the result in m_awaitsLocalBackend, which the stateChanged
// handler in the constructor reads. A caller that gets true can simply return, without scheduling
// a retry.
bool RealtimeClient::heldBackByLocalBackend()
{
    const std::optional<QUrl> url = socketURL(m_address);
    m_awaitsLocalBackend = url && LocalBackend::shared().holdsBack(*url);
    if (m_awaitsLocalBackend)
        qCInfo(lcRealtime, "waiting for the local backend to run");
    return m_awaitsLocalBackend;
}

QCoro::Task<void> RealtimeClient::connectSocket()
{
    if (!m_running)
        co_return;
    teardown();
    // Counted up before the first suspension, so an attempt still waiting for its token finds a
    // different number when it resumes and gives up.
    const qint64 gen = ++m_generation;
    // Nothing goes to the application's own backend while it does not run; it connects once it does.
    if (heldBackByLocalBackend())
        co_return;
    if (!m_tokenProvider) {
        qCWarning(lcRealtime, "no access token; retrying later");
        scheduleReconnect();
        co_return;
    }

    const TokenProvider provider = m_tokenProvider;
    // The client may be deleted while the token is awaited. The QPointer must be tested first
    // after the wait, before any member is read.
    const QPointer<RealtimeClient> self(this);
    const std::optional<QString> token = co_await askToken(provider);
    // A newer connect, a reconnect or a stop happened while waiting.
    if (!self || !m_running || m_generation != gen)
        co_return;
    if (!token || !m_userId) {
        qCWarning(lcRealtime, "no access token; retrying later");
        scheduleReconnect();
        co_return;
    }

    m_currentToken = token;
    const std::optional<QUrl> url = socketURL(m_address);
    // Asked a second time because the local backend may have stopped while the token was awaited.
    if (!url || heldBackByLocalBackend())
        co_return;
    QNetworkRequest request(*url);
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    connect(socket, &QWebSocket::connected, this, &RealtimeClient::flushOutbox);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& message) { handle(message.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this, &RealtimeClient::handle);
    // The captured generation ties the report to this socket. Both signals below may announce the
    // same failure, but the first one leads to teardown(), which disconnects the other.
    const auto closed = [this, gen, socket] {
        connectionLost(gen, QStringLiteral("socket closed: ") + socket->errorString());
    };
    connect(socket, &QWebSocket::disconnected, this, closed);
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, closed);
    socket->open(request);

    // The socket is normally still connecting here, so send() puts the joins into the outbox. Each
    // ref is stored before its message is sent, so that handleReply() can match the answer to its
    // topic.
    for (const Topic& topic : topics()) {
        const QString ref = nextRef();
        m_joinRefs.insert(ref, topic.topic);
        send(joinMessage(topic, *m_userId, *token, ref));
    }
    m_heartbeatTimer.start(m_timing.heartbeat);
    m_tokenTimer.start(m_timing.tokenCheck);
}

// Without a socket the message is dropped, not kept: a new connection sends its own joins. Before
// the socket is connected, frames wait in the outbox in the order they were sent.
void RealtimeClient::send(const QJsonObject& message)
{
    if (!m_socket)
        return;
    const QString frame = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->sendTextMessage(frame);
    else
        m_outbox.append(frame);
}

void RealtimeClient::flushOutbox()
{
    // The outbox is emptied before sending, so no frame can go out twice. m_socket is tested for
    // each frame because a teardown in between sets it to null.
    const QStringList waiting = std::exchange(m_outbox, {});
    for (const QString& frame : waiting) {
        if (m_socket)
            m_socket->sendTextMessage(frame);
    }
}

void RealtimeClient::handle(const QByteArray& frame)
{
    const QJsonDocument document = QJsonDocument::fromJson(frame);
    if (!document.isObject())
        return;
    const QJsonObject message = document.object();
    const QJsonValue event = message.value(QLatin1String("event"));
    if (!event.isString())
        return;
    const QString topic = text(message, "topic");
    const QJsonValue ref = message.value(QLatin1String("ref"));
    const QJsonObject payload = message.value(QLatin1String("payload")).toObject();

    const QString name = event.toString();
    if (name == QLatin1String("phx_reply")) {
        if (ref.isString())
            handleReply(ref.toString(), payload);
    } else if (name == QLatin1String("postgres_changes")) {
        // Changes are passed on as they arrive, even while other topics still wait for their join
        // reply; a payload that gives no change is ignored.
        if (const std::optional<Change> change = Change::fromPayload(payload); change && onChange)
            onChange(*change);
    } else if (name == QLatin1String("system")) {
        if (payload.value(QLatin1String("status")).toString() == QLatin1String("error")) {
            connectionLost(m_generation, QStringLiteral("system error on ") + topic + QStringLiteral(": ") +
                                             textForm(payload.value(QLatin1String("message"))));
        }
    } else if (name == QLatin1String("phx_error") || name == QLatin1String("phx_close")) {
        // Only topics that are joined or still being joined count. An error or close for another
        // topic leaves the connection alone.
        const bool ours = m_joinedTopics.contains(topic) || m_joinRefs.values().contains(topic);
        if (ours)
            connectionLost(m_generation, name + QStringLiteral(" on ") + topic);
    }
}

// Replies are told apart by ref alone: the pending heartbeat first, then the open joins. A ref
// that matches neither, such as the one of a token renewal, is ignored.
void RealtimeClient::handleReply(const QString& ref, const QJsonObject& payload)
{
    if (ref == m_pendingHeartbeatRef) {
        m_pendingHeartbeatRef.reset();
        return;
    }
    const auto join = m_joinRefs.constFind(ref);
    if (join == m_joinRefs.cend())
        return;
    // Copied before the erase, which invalidates the iterator.
    const QString topic = join.value();
    m_joinRefs.erase(join);
    if (payload.value(QLatin1String("status")).toString() != QLatin1String("ok")) {
        // One refused join gives up the whole connection, so the retry joins all topics again and
        // the client is never live on just some of them.
        connectionLost(m_generation,
                       QStringLiteral("join refused on ") + topic + QStringLiteral(": ") + textForm(payload));
        return;
    }
    m_joinedTopics.insert(topic);
    if (m_joinedTopics.size() == topics().size())
        didJoinAll();
}

void RealtimeClient::didJoinAll()
{
    m_attempt = 0;
    reportStatus(true);
    qCInfo(lcRealtime, "live on %lld channels", qint64(m_joinedTopics.size()));
    // The first complete join for a user does not ask for a resync. Later ones do, because changes
    // made while the connection was down were not delivered.
    if (m_everJoined && onResync)
        onResync();
    m_everJoined = true;
}

void RealtimeClient::heartbeat()
{
    // The previous heartbeat has had one full interval to be answered. With an interval of 10 s, a
    // beat sent at 10 s and still unanswered at 20 s ends the connection. This also catches a
    // socket that never finishes connecting, since its heartbeat stays in the outbox.
    if (m_pendingHeartbeatRef) {
        connectionLost(m_generation, QStringLiteral("heartbeat timeout"));
        return;
    }
    const QString ref = nextRef();
    m_pendingHeartbeatRef = ref;
    send(QJsonObject{
        {QStringLiteral("topic"), QStringLiteral("phoenix")},
        {QStringLiteral("event"), QStringLiteral("heartbeat")},
        {QStringLiteral("payload"), QJsonObject()},
        {QStringLiteral("ref"), ref},
    });
}

QCoro::Task<void> RealtimeClient::renewToken()
{
    const qint64 gen = m_generation;
    if (!m_tokenProvider)
        co_return;
    const TokenProvider provider = m_tokenProvider;
    const QPointer<RealtimeClient> self(this);
    const std::optional<QString> token = co_await askToken(provider);
    // A failed provider or an unchanged token leaves the connection as it is, and the next tick
    // asks again. A changed generation means that a newer connect has fetched its own token.
    if (!self || !token || m_generation != gen || token == m_currentToken)
        co_return;
    m_currentToken = token;
    for (const QString& topic : std::as_const(m_joinedTopics)) {
        send(QJsonObject{
            {QStringLiteral("topic"), topic},
            {QStringLiteral("event"), QStringLiteral("access_token")},
            {QStringLiteral("payload"), QJsonObject{{QStringLiteral("access_token"), *token}}},
            {QStringLiteral("ref"), nextRef()},
        });
    }
    qCInfo(lcRealtime, "access token renewed on %lld channels", qint64(m_joinedTopics.size()));
}

void RealtimeClient::connectionLost(qint64 gen, const QString& reason)
{
    // Reports from an earlier attempt must not tear down the present connection, and after stop()
    // there is nothing to retry.
    if (gen != m_generation || !m_running)
        return;
    qCInfo(lcRealtime, "connection lost: %s", qUtf8Printable(reason));
    teardown();
    reportStatus(false);
    scheduleReconnect();
}

void RealtimeClient::scheduleReconnect()
{
    // An active timer is left alone, so several reports of one failure neither postpone the retry
    // nor use up more than one backoff step.
    if (!m_running || m_reconnectTimer.isActive() || m_timing.backoff.isEmpty())
        return;
    // The last delay repeats once the list is used up: with three delays, attempts 0, 1, 2, 3 and
    // 4 use entries 0, 1, 2, 2 and 2.
    const qsizetype index = qMin<qint64>(m_attempt, m_timing.backoff.size() - 1);
    ++m_attempt;
    m_reconnectTimer.start(m_timing.backoff.at(index));
}

// Drops everything that belongs to one connection and may run repeatedly. The generation, the
// attempt count and the reconnect timer are left to the callers.
void RealtimeClient::teardown()
{
    m_heartbeatTimer.stop();
    m_tokenTimer.stop();
    if (QWebSocket* socket = m_socket) {
        m_socket = nullptr;
        // Must come before the close below, whose disconnected signal would otherwise be reported
        // as another lost connection.
        socket->disconnect(this);
        // Closed from the event loop: teardown may run inside one of the socket's own signals.
        QTimer::singleShot(0, socket, [socket] {
            if (socket->state() == QAbstractSocket::ConnectedState)
                socket->close(QWebSocketProtocol::CloseCodeGoingAway);
            else
                socket->abort();
            socket->deleteLater();
        });
    }
    // Queued frames and refs mean nothing to the next connection. The ref counter itself runs on,
    // so a new join does not reuse an old ref.
    m_outbox.clear();
    m_joinRefs.clear();
    m_joinedTopics.clear();
    m_pendingHeartbeatRef.reset();
}

void RealtimeClient::installObservers()
{
    if (!m_observers.isEmpty())
        return;
    // Read at the start because the signal below announces only changes. When observers are
    // already installed, as on a change of user, m_networkUp is current and stays untouched.
    m_networkUp = m_events.isNetworkUsable();
    m_observers.append(connect(&m_events, &SystemEvents::wokeFromSleep, this,
                               [this] { reconnectNow(QStringLiteral("woke from sleep")); }));
    m_observers.append(
        connect(&m_events, &SystemEvents::networkUsableChanged, this, &RealtimeClient::networkChanged));
}

void RealtimeClient::removeObservers()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_observers))
        disconnect(connection);
    m_observers.clear();
}

void RealtimeClient::networkChanged(bool usable)
{
    // Only the step from down to up reconnects. Losing the network tears nothing down here; the
    // socket's own error or a missed heartbeat reports that.
    const bool wasUp = std::exchange(m_networkUp, usable);
    if (usable && !wasUp)
        reconnectNow(QStringLiteral("network back"));
}

#include "moc_RealtimeClient.cpp"
