/*
 * Serves HTTP on loopback sockets and decides who gets a connection slot when slots run short. A
 * listener's signal queues accept(), which counts each new socket, makes room for it and wraps it
 * in a connection object; that object calls back into refuseHead(), takerOf() and dispatch() as
 * its requests arrive. The counts in m_load and m_keyless are shared with the connections, and the
 * roster names those that can give way. The key check is copied into each connection as it is
 * accepted, so it has to be set before listening starts.
 */
#include "HttpServer.h"

#include "HandedListener.h"
#include "HttpConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

Q_LOGGING_CATEGORY(lcHttp, "vornelo.server.http")

namespace {

// New connections taken in one turn of the event loop: each may close another
// to make room for it, and a stranger may open one again as soon as its last
// is closed, so without a bound a turn could go on for as long as it does.
// Between turns the connections that are open and the timers are served.
constexpr int connectionsPerTurn = 32;

// Whether the request head asks to upgrade the connection to a websocket.
bool asksForWebSocket(const QList<QByteArray>& headLines)
{
    // The request line is among these lines too, but what stands before a colon in it, such as
    // "GET /a", can't equal the header name. Trimming also takes off the carriage return that
    // splitting at line feeds leaves behind.
    for (const QByteArray& line : headLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Upgrade", Qt::CaseInsensitive) == 0) {
            // The first Upgrade header decides, and its whole value must match: "h2c, websocket"
            // does not count as asking for a websocket.
            return line.mid(colon + 1).trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
        }
    }
    return false;
}

// Counts a socket as open for as long as it lives, also when another part
// took it over (and dropped every connection to its signals).
class ConnectionCount : public QObject
{
public:
    // Being a child of the socket, the counter is deleted with it. The address is kept as text
    // because a socket no longer reports its peer once disconnected, and the same name must be
    // counted down that was counted up.
    ConnectionCount(QTcpSocket* socket, std::shared_ptr<PeerLoad> load, QString peer)
        : QObject(socket), m_load(std::move(load)), m_peer(std::move(peer))
    {
        m_load->addConnection(m_peer, 1);
    }
    // The shared pointer keeps the counts alive here even when a socket is deleted after the
    // server's own members are gone.
    ~ConnectionCount() override { m_load->addConnection(m_peer, -1); }

private:
    std::shared_ptr<PeerLoad> m_load;
    QString m_peer;
};

} // namespace

// The pointer leads into `headers` and holds only until that list changes. Null tells a missing
// header from one with an empty value, a difference that header() drops and hasHeader() keeps.
const QByteArray* HttpRequest::findHeader(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (sameHeaderName(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

QByteArray HttpRequest::header(QByteArrayView name) const
{
    const QByteArray* value = findHeader(name);
    return value ? *value : QByteArray();
}

bool HttpRequest::hasHeader(QByteArrayView name) const
{
    return findHeader(name) != nullptr;
}

// "?a=" and a query without "a" give the same empty result; hasQueryItem() tells them apart.
// Unlike header names, these names are compared with case.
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
    const QByteArray* found = findHeader("Authorization");
    if (!found) {
        return {};
    }
    const QByteArrayView authorization = QByteArrayView(*found).trimmed();
    constexpr QByteArrayView scheme("Bearer ");
    // The size is checked first because first() needs that many bytes. A header of just "Bearer "
    // is trimmed to 6 bytes, fewer than the scheme's 7, and so yields no token; "bearer  abc"
    // yields "abc".
    if (authorization.size() > scheme.size() &&
        authorization.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) == 0) {
        return authorization.sliced(scheme.size()).trimmed().toByteArray();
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
        // A JSON document holds only an array or an object, so the value travels in an array of
        // one and loses the brackets here: "[42]" is 4 bytes, and the 2 from index 1 are "42". A
        // string keeps its quotes and escapes.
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
    // With 303 the client fetches the new location with GET, also after a POST.
    response.status = 303;
    response.contentType = "text/plain";
    response.headers.append({"Location", location.toEncoded()});
    return response;
}

HttpResponse HttpResponse::tooManyUnread()
{
    HttpResponse response =
        json(503, QJsonObject{{QStringLiteral("message"),
                               QStringLiteral("Too many answers wait unread; read them, then ask again")}});
    response.headers.append({QByteArray("Retry-After"), QByteArray("1")});
    return response;
}

HttpServer::HttpServer(HttpLimits limits, QObject* parent)
    : QObject(parent)
    , m_limits(limits)
    , m_keyless(std::make_shared<KeylessShare>(limits.keylessRequestsPerSecond))
{
    m_givenUpTimer.setInterval(std::chrono::minutes(1));
    connect(&m_givenUpTimer, &QTimer::timeout, this, &HttpServer::tellGivenUpSince);
    m_memoryTimer.setSingleShot(true);
    m_memoryTimer.setInterval(std::chrono::seconds(1));
    connect(&m_memoryTimer, &QTimer::timeout, this, [] {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    });
}

// Sorting by falling length lets findRoute() stop at its first match: "/rest/v1" is tried before
// "/rest". The sort is stable, so of two equal prefixes the one added first is used.
void HttpServer::addRoute(const QString& pathPrefix, RouteHandler handler)
{
    m_routes.append({pathPrefix, std::move(handler)});
    std::stable_sort(m_routes.begin(), m_routes.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void HttpServer::addRoute(const QString& pathPrefix, std::function<HttpResponse(const HttpRequest&)> handler)
{
    // The handler runs to its end before the reply is called, so one that throws has not answered
    // yet, and dispatch() sends the 500 in its place.
    addRoute(pathPrefix, [handler = std::move(handler)](const HttpRequest& request, ReplyCallback reply) {
        reply(handler(request));
    });
}

// Kept in the same order as the routes, for the same reason: the first match is the longest
// prefix, and the first intake set for a prefix holds.
void HttpServer::setIntake(const QString& pathPrefix, RouteIntake intake)
{
    m_intakes.append({pathPrefix, std::move(intake)});
    std::stable_sort(m_intakes.begin(), m_intakes.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::optional<HttpResponse> HttpServer::refuseHead(const HttpRequest& head, qint64 bodyLength) const
{
    // The route is looked up before the size, and the size before the route's own check, so an
    // unknown path gets 404 whatever its length.
    if (!findRoute(head.path)) {
        return HttpResponse::json(
            404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no route for this path")}});
    }
    // Static because `taken` may refer to it: paths without an intake of their own get its 1 MiB
    // limit and no further check.
    static const RouteIntake defaultIntake;
    const auto intake = std::find_if(m_intakes.begin(), m_intakes.end(),
                                     [&](const auto& entry) { return head.path.startsWith(entry.first); });
    const RouteIntake& taken = intake == m_intakes.end() ? defaultIntake : intake->second;
    // A body of exactly the limit passes: by default 1048576 bytes are taken and 1048577 are
    // answered 413.
    if (bodyLength > taken.maxBodyBytes) {
        return HttpResponse::json(
            413, QJsonObject{{QStringLiteral("message"),
                              QStringLiteral("The request body is larger than the %1 bytes this path takes")
                                  .arg(taken.maxBodyBytes)}});
    }
    if (!taken.refuseHead) {
        return std::nullopt;
    }
    // An exception must not leave this call, which comes from event handling: Qt does not support
    // exceptions passing through its event loop.
    try {
        return taken.refuseHead(head);
    } catch (const std::exception& error) {
        qCWarning(lcHttp) << "request head check failed:" << head.method << head.path << error.what();
        return HttpResponse::json(500,
                                  QJsonObject{{QStringLiteral("message"), QStringLiteral("internal error")}});
    }
}

void HttpServer::recognizeKeyWith(KeyCheck check)
{
    m_keyCheck = std::move(check);
}

void HttpServer::addConnectionRoute(const QString& path, ConnectionHandler handler)
{
    m_connectionRoutes.append({path, std::move(handler)});
}

quint16 HttpServer::listenOnLoopback(quint16 port)
{
    auto* listener = new QTcpServer(this);
    // The queue the system fills before the loop accepts: Qt's 50 dropped the
    // opens beyond it in a burst, and each then waited a second to be sent again.
    listener->setListenBacklogSize(SOMAXCONN);
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        qCWarning(lcHttp) << "cannot listen:" << listener->errorString();
        delete listener;
        return 0;
    }
    return serve(listener);
}

quint16 HttpServer::listenOnDescriptor(int descriptor)
{
    if (!HandedListener::loopbackPort(descriptor)) {
        qCWarning(lcHttp) << "descriptor" << descriptor << "is no listening socket on 127.0.0.1";
        return 0;
    }
    auto* listener = new QTcpServer(this);
    if (!listener->setSocketDescriptor(descriptor)) {
        qCWarning(lcHttp) << "cannot serve descriptor" << descriptor << ":" << listener->errorString();
        delete listener;
        return 0;
    }
    return serve(listener);
}

quint16 HttpServer::serve(QTcpServer* listener)
{
    takeConnectionsFrom(listener);
    // Asked of the listener rather than taken from the caller, since port 0 has become a real port
    // by now. With several listeners, baseUrl() names the one served last.
    const quint16 bound = listener->serverPort();
    m_baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(bound));
    return bound;
}

void HttpServer::takeConnectionsFrom(QTcpServer* listener)
{
    // The listener takes a turn's connections from the system and then waits
    // until they are handled; the rest wait in the system meanwhile.
    listener->setMaxPendingConnections(connectionsPerTurn);
    // One flag for each listener, shared by the signal's handler and the queued call: ten
    // connections signalled in one turn lead to a single accept(), not ten.
    auto queued = std::make_shared<bool>(false);
    connect(listener, &QTcpServer::newConnection, this, [this, listener, queued] {
        if (*queued) {
            return;
        }
        // Handled once the listener has taken what it may, after what else
        // this turn of the event loop has to do.
        *queued = true;
        // The flag is cleared before accept() runs, so a connection signalled meanwhile queues
        // another turn instead of being overlooked. The listener is the server's child, and the
        // call is dropped if the server is destroyed first, so the pointer stays valid.
        QMetaObject::invokeMethod(
            this,
            [this, listener, queued] {
                *queued = false;
                accept(listener);
            },
            Qt::QueuedConnection);
    });
}

void HttpServer::accept(QTcpServer* listener)
{
    while (QTcpSocket* socket = listener->nextPendingConnection()) {
        const QString peer = socket->peerAddress().toString();
        // Counted before the check: makeRoomFor() expects the newcomer in the numbers it compares.
        // A refused socket also stays counted until it is deleted.
        new ConnectionCount(socket, m_load, peer);
        if (!makeRoomFor(peer)) {
            tellGivenUp(
                QStringLiteral("refused a connection of %1 beyond the open connections allowed").arg(peer));
            HttpConnection::refuseAtOnce(socket, 503, QStringLiteral("Too many open connections"),
                                         m_limits.idleTimeout);
            continue;
        }
        m_closes.lingerOnClose(socket);
        auto* connection = new HttpConnection(
            socket, m_limits,
            [this](const HttpRequest& request, const ReplyCallback& reply) { dispatch(request, reply); },
            [this](const QByteArray& head) { return takerOf(head); });
        connection->checkBodiesWith(
            [this](const HttpRequest& head, qint64 bodyLength) { return refuseHead(head, bodyLength); },
            m_load, m_keyless);
        connection->recognizeKeyWith(m_keyCheck);
        // Without a check every connection counts as having presented the key, so there is no
        // keyless limit to apply.
        if (m_keyCheck) {
            connection->whenKeyless([this](HttpConnection* keyless) { return admitKeyless(keyless); });
        }
        // The connection may end after the server is gone, hence the guarded pointer.
        connection->whenEnded([self = QPointer<HttpServer>(this)](bool presentedKey) {
            if (self && !presentedKey) {
                self->giveBackMemorySoon();
            }
        });
        m_roster->add(peer, connection);
        // The connection is already being destroyed when this runs, so its pointer serves only to
        // find the entry. For one that closeToMakeRoom() took off the roster, this is a second
        // removal.
        connect(connection, &QObject::destroyed, this,
                [roster = m_roster, peer, connection] { roster->remove(peer, connection); });
    }
}

bool HttpServer::makeRoomFor(const QString& peer)
{
    // The newcomer is in these counts, so "more than" is the test: with a limit of 256 the 256th
    // connection of an address stays and the 257th needs room.
    const bool overOwnShare = m_load->of(peer).connections > m_limits.maxConnectionsPerPeer;
    if (!overOwnShare && m_load->connections() <= m_limits.maxConnections) {
        return true;
    }
    // An address over its own share can only make up for it with one of its own connections, so
    // the search is then given that address.
    if (HttpConnection* yielding =
            m_keyCheck ? m_roster->withoutKeyToYield(*m_load, overOwnShare ? peer : QString()) : nullptr) {
        closeToMakeRoom(yielding, peer);
        return true;
    }
    // Closing another address's connection would not bring this one back within its share.
    if (overOwnShare) {
        return false;
    }
    // Slots go to the addresses that hold fewer: two addresses that opened
    // every connection the server takes give them up one by one to others.
    const QString busiest = m_load->busiest();
    // If two addresses hold 256 each and a third opens its first, the total is 513 and a busiest
    // one gives way, 256 against 1. An address that is itself the busiest gets nothing here, so
    // equals do not push each other out in turns.
    if (busiest.isEmpty() || m_load->of(busiest).connections <= m_load->of(peer).connections) {
        return false;
    }
    HttpConnection* yielding = m_roster->readiestToYield(busiest);
    if (!yielding) {
        return false;
    }
    closeToMakeRoom(yielding, peer);
    return true;
}

bool HttpServer::admitKeyless(HttpConnection* connection)
{
    if (m_roster->keylessCount() <= m_limits.maxKeylessConnections) {
        return true;
    }
    // One connection is closed for the one that stays, so admitting it does not raise the number
    // further.
    HttpConnection* yielding = m_roster->keylessToYield(connection);
    if (!yielding) {
        tellGivenUp(
            QStringLiteral("refused a connection of %1 beyond the connections allowed without the key")
                .arg(connection->peer()));
        return false;
    }
    closeToMakeRoom(yielding, connection->peer());
    return true;
}

void HttpServer::closeToMakeRoom(HttpConnection* yielding, const QString& peer)
{
    const QString yieldingPeer = yielding->peer();
    tellGivenUp(QStringLiteral("closed a connection of %1 to make room for %2").arg(yieldingPeer, peer));
    // Taken off the roster before it closes, so that it can't be chosen again while its closing
    // takes time. Its socket counts in m_load until deleted.
    m_roster->remove(yieldingPeer, yielding);
    yielding->yieldSlot();
}

void HttpServer::tellGivenUp(const QString& what)
{
    // A running timer means a line was written lately. Of 41 refusals in quick succession the
    // first is logged at once, and the other 40 come as one number when the timer fires.
    if (m_givenUpTimer.isActive()) {
        ++m_givenUp;
        return;
    }
    qCInfo(lcHttp).noquote() << what << "(further connections given up are counted and told once a minute)";
    m_givenUp = 0;
    m_givenUpTimer.start();
}

void HttpServer::tellGivenUpSince()
{
    // After a minute with nothing to tell the timer stops, so the next connection given up is
    // logged at once again. Otherwise it keeps running, and the count starts over.
    if (m_givenUp == 0) {
        m_givenUpTimer.stop();
        return;
    }
    qCInfo(lcHttp).noquote() << QStringLiteral("gave up %1 more connections in the last minute (refused, or "
                                               "closed to make room for others)")
                                    .arg(m_givenUp);
    m_givenUp = 0;
}

void HttpServer::giveBackMemorySoon()
{
    // A running timer is left alone: restarting it at each end would put the work off for as long
    // as connections keep ending within a second of each other. One run covers them all.
    if (!m_memoryTimer.isActive()) {
        m_memoryTimer.start();
    }
}

std::function<void(QTcpSocket*)> HttpServer::takerOf(const QByteArray& head) const
{
    const QList<QByteArray> lines = head.split('\n');
    // "GET /path?query HTTP/1.1"
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // The request line must have exactly three parts, and the method is compared with case.
    // Anything else gets no taker and is served as ordinary HTTP.
    if (requestLine.size() != 3 || requestLine[0] != "GET" || !asksForWebSocket(lines)) {
        return {};
    }
    const QUrl target = QUrl::fromEncoded(requestLine[1]);
    for (const auto& route : m_connectionRoutes) {
        // The whole path must match, but the query is no part of it: "/live?x=1" fits a route
        // "/live", while "/live/" does not. The handler still receives the query in `target`.
        if (target.path() == route.first) {
            // The handler and the target are copied because the call may come later, when a
            // connection without the key gets its turn. The server itself must still exist then.
            return [this, handler = route.second, target](QTcpSocket* socket) {
                // Its new owner decides how the connection ends.
                QObject::disconnect(socket, &QAbstractSocket::stateChanged, &m_closes, nullptr);
                handler(socket, target);
            };
        }
    }
    return {};
}

// Prefixes match by characters, not by path segments: "/rest" also takes "/restore". The pointer
// leads into m_routes and holds only until a route is added.
const RouteHandler* HttpServer::findRoute(const QString& path) const
{
    for (const auto& [prefix, handler] : m_routes) {
        if (path.startsWith(prefix)) {
            return &handler;
        }
    }
    return nullptr;
}

void HttpServer::dispatch(const HttpRequest& request, const ReplyCallback& reply) const
{
    const RouteHandler* handler = findRoute(request.path);
    if (!handler) {
        reply(HttpResponse::json(
            404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no route for this path")}}));
        return;
    }
    try {
        (*handler)(request, reply);
    } catch (const std::exception& error) {
        // Only what is thrown during the call itself arrives here; a handler that answers later
        // has to turn its own failures into an answer.
        qCWarning(lcHttp) << "request failed:" << request.method << request.path << error.what();
        // A connection takes the first answer to a request only: a handler
        // that answered before it threw keeps its answer.
        reply(HttpResponse::json(500,
                                 QJsonObject{{QStringLiteral("message"), QStringLiteral("internal error")}}));
    }
}

#include "moc_HttpServer.cpp"
