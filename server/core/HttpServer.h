#pragma once

#include "ConnectionRoster.h"
#include "KeylessShare.h"
#include "LingeringCloses.h"
#include "PeerLoad.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class HttpConnection;
class QTcpServer;
class QTcpSocket;

using HeaderPairs = QList<std::pair<QByteArray, QByteArray>>;

// Whether two header names are the same name: they compare without case.
// Names of other lengths are told apart before the letters are compared.
inline bool sameHeaderName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

struct HttpRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path;      // percent-decoded, e.g. "/rest/v1/tasks"
    // Query items in their order, names and values percent-decoded ("+" stays "+").
    QList<std::pair<QString, QString>> query;
    HeaderPairs headers;
    QByteArray body;
    QString peer; // the client's address
    // Whether an answer of this many bytes may wait for the client to read it
    // beside what its address and all clients leave unread. Set for requests
    // that may change something, whose answer cannot be refused once they
    // have: they ask before they commit. Called on the server's thread only.
    std::function<bool(qint64 bytes)> roomToLeaveUnread;

    // The first header of that name (names compare without case), or empty.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // The first query item of that name, or an empty string.
    QString queryValue(const QString& name) const;
    bool hasQueryItem(const QString& name) const;
    // The token of an "Authorization: Bearer ..." header, or empty.
    QByteArray bearerToken() const;

private:
    const QByteArray* findHeader(QByteArrayView name) const;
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
    // 503 with Retry-After: the answer would not fit beside those left unread.
    static HttpResponse tooManyUnread();
};

// What one client may hold of the server: connections, time and unsent output.
struct HttpLimits
{
    // From the first byte of a request until its body is complete; then 408 and close.
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
    // Between requests, or while unsent answers make no progress; then close.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
    // Open connections (websockets included); more are answered 503 and closed.
    int maxConnections = 512;
    // The same, of one client address.
    int maxConnectionsPerPeer = 256;
    // No further request of a connection is read while more than this waits to be sent.
    qint64 maxUnsentBytes = 1024 * 1024;
    // Bytes of request bodies held at once, all connections together, counted
    // as they arrive; a request whose body does not fit is answered 503.
    qint64 maxHeldBodyBytes = 256 * 1024 * 1024;
    // The same, of one client address: room for the largest upload and more.
    qint64 maxHeldBodyBytesPerPeer = 96 * 1024 * 1024;
    // Bytes of answers that wait for their clients to read them, all
    // connections together; a large answer beyond it is answered 503 instead
    // (a write's before it commits), unless nothing else waits.
    qint64 maxUnreadAnswerBytes = 512 * 1024 * 1024;
    // The same, of one client address.
    qint64 maxUnreadAnswerBytesPerPeer = 64 * 1024 * 1024;

    // Connections that have not presented the server's key (links opened in
    // a browser, and anyone else) have a small share of their own, and the
    // limits above count only the connections that have: what the others
    // hold never takes room from the application.
    //
    // Connections that sent a request without the key, all addresses
    // together; beyond them the one idle longest gives way, else the newcomer
    // is answered 503.
    int maxKeylessConnections = 64;
    // Bytes of their request bodies held at once.
    qint64 maxKeylessBodyBytes = 1024 * 1024;
    // Bytes of their answers left unread; one connection stops being read
    // past a smaller part of it.
    qint64 maxKeylessUnreadAnswerBytes = 32 * 1024 * 1024;
    // Their requests served a second, all of them together (as many again may
    // come at once): those answered from their head and websocket upgrades too.
    int keylessRequestsPerSecond = 200;
};

// What a route takes in, decided from a request's head before its body is read.
struct RouteIntake
{
    // A longer body is answered 413 unread.
    qint64 maxBodyBytes = 1024 * 1024;
    // The answer to a request that its head already refuses (a missing key, no
    // signed-in user), given without reading the body; none: the body is read.
    std::function<std::optional<HttpResponse>(const HttpRequest& head)> refuseHead;
};

using ReplyCallback = std::function<void(HttpResponse)>;
// Whether a request presents the server's key.
using KeyCheck = std::function<bool(const HttpRequest& head)>;
// Takes over a connection whose first request is still unread in the socket.
using ConnectionHandler = std::function<void(QTcpSocket* socket, const QUrl& target)>;
// A handler answers exactly once through the callback, now or later.
using RouteHandler = std::function<void(const HttpRequest&, ReplyCallback)>;

// The HTTP/1.1 front of the server: requests go to the handler whose path
// prefix is the longest one that matches; anything else answers 404. Each
// connection is held to the limits.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    explicit HttpServer(HttpLimits limits = {}, QObject* parent = nullptr);

    void addRoute(const QString& pathPrefix, RouteHandler handler);
    // A handler that answers at once.
    void addRoute(const QString& pathPrefix, std::function<HttpResponse(const HttpRequest&)> handler);
    // How requests with a body under this path prefix are taken in (the
    // longest matching prefix holds); other paths take the default intake.
    void setIntake(const QString& pathPrefix, RouteIntake intake);
    // Connections whose first request is a websocket upgrade for exactly this
    // path go to the handler instead of the HTTP dispatch; one that does not
    // present the server's key counts among those without it, and goes in
    // their turn.
    void addConnectionRoute(const QString& path, ConnectionHandler handler);
    // How a request head shows the server's key. When connections are
    // short, those that have presented none give their slots up first;
    // without a check, every connection counts alike.
    void recognizeKeyWith(KeyCheck check);

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, or 0.
    quint16 listenOnLoopback(quint16 port);
    // Serves the listening socket on 127.0.0.1 that whoever started the
    // server opened and handed over as `descriptor`. It is never bound,
    // listened on or shut down here: its port stays theirs once the server
    // ends. Returns the port, or 0 when the descriptor is no such socket.
    quint16 listenOnDescriptor(int descriptor);
    QUrl baseUrl() const { return m_baseUrl; }
    // Bytes of request bodies taken in and not yet answered, all connections together.
    qint64 heldBodyBytes() const { return m_load->bodyBytes() + m_keyless->load().bodyBytes(); }

private:
    quint16 serve(QTcpServer* listener);
    // New connections of the listener are taken in turns of a bounded number.
    void takeConnectionsFrom(QTcpServer* listener);
    // Takes in the connections the listener holds.
    void accept(QTcpServer* listener);
    // Whether a new connection of `peer` may stay: when it is one too many,
    // another gives its slot up. First one that has not presented the key and
    // sent a request without it or had time to (so that clients without it
    // never keep out one that has it, and a new connection, which may be
    // about to, is not closed for another); else, for the limit of all
    // connections, one of the address that holds the most, if it holds more
    // than `peer` does.
    bool makeRoomFor(const QString& peer);
    // Whether a connection that sent its first request without the key may
    // stay beside the others without it; one of those that gives way most
    // readily makes room for it when there are too many.
    bool admitKeyless(HttpConnection* connection);
    void closeToMakeRoom(HttpConnection* yielding, const QString& peer);
    // Counts a connection given up (refused, or closed to make room for
    // another) and says so: the first at once, the rest once a minute.
    void tellGivenUp(const QString& what);
    void tellGivenUpSince();
    // A connection without the key ended: the memory it took goes back to
    // the system soon after (what is left free in the middle of the heap
    // otherwise stays with the process).
    void giveBackMemorySoon();
    void dispatch(const HttpRequest& request, const ReplyCallback& reply) const;
    const RouteHandler* findRoute(const QString& path) const;
    // Who takes over a connection whose first request has this head: the
    // handler of a connection route it asks to upgrade; none for the others.
    std::function<void(QTcpSocket*)> takerOf(const QByteArray& head) const;
    // The answer to a request with a body that its head refuses, or none.
    std::optional<HttpResponse> refuseHead(const HttpRequest& head, qint64 bodyLength) const;

    HttpLimits m_limits;
    std::shared_ptr<PeerLoad> m_load = std::make_shared<PeerLoad>();
    std::shared_ptr<KeylessShare> m_keyless;
    std::shared_ptr<ConnectionRoster> m_roster = std::make_shared<ConnectionRoster>();
    // A connection closed after its answer while the client still sends (a
    // refused body) would be reset, and the client could lose the answer.
    LingeringCloses m_closes;
    QList<std::pair<QString, RouteIntake>> m_intakes;
    QList<std::pair<QString, RouteHandler>> m_routes;
    QList<std::pair<QString, ConnectionHandler>> m_connectionRoutes;
    KeyCheck m_keyCheck;
    QUrl m_baseUrl;
    QTimer m_givenUpTimer;
    qint64 m_givenUp = 0; // since the last line that said so
    QTimer m_memoryTimer;
};
