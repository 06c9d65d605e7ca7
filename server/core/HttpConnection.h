#pragma once

#include "HttpServer.h"
#include "KeylessShare.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

// One client connection: reads its HTTP/1.1 requests one after another,
// hands each to the server and writes the answer before reading the next,
// so answers leave in the order of their requests. Deletes itself with the
// socket, or when the first request is a connection taken over elsewhere
// (the socket then belongs to the one who took it, its request unread).
// A request must arrive within the request timeout (else 408), a connection
// between requests is closed after the idle timeout, and no further request
// is read while the client leaves too much of its answers unread.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    using Dispatch = std::function<void(const HttpRequest&, ReplyCallback)>;
    // Takes the connection over, its first request still unread in the socket.
    using Taker = std::function<void(QTcpSocket* socket)>;
    // Who takes over a new connection whose first request has this head; none:
    // the connection is served here.
    using TakeOver = std::function<Taker(const QByteArray& head)>;

    // The answer to a request that its head refuses before its body is read, or none.
    using HeadCheck = std::function<std::optional<HttpResponse>(const HttpRequest& head, qint64 bodyLength)>;

    HttpConnection(QTcpSocket* socket, const HttpLimits& limits, Dispatch dispatch, TakeOver takeOver);
    ~HttpConnection() override;

    // Before a body is read, its request's head passes the check; as its
    // bytes arrive, they must fit in what the limits let all connections and
    // those of the client's address hold (`load`, shared by them). Else the
    // request is answered, the rest of it unread, and the connection closed.
    // Until the connection has presented the server's key, its bodies and its
    // unread answers count in `keyless` instead, against its own limits, and
    // its requests are served at that share's pace.
    void checkBodiesWith(HeadCheck check, std::shared_ptr<PeerLoad> load,
                         std::shared_ptr<KeylessShare> keyless);
    // Each request head until one presents the server's key goes through the
    // check; without one, every connection counts as having presented it.
    void recognizeKeyWith(KeyCheck check);
    // Called when the first request head of the connection did not present
    // the key; false closes the connection with 503 (there is no room for
    // another one without the key).
    void whenKeyless(std::function<bool(HttpConnection*)> admit) { m_admitKeyless = std::move(admit); }
    // Called as the connection ends, with whether it ever presented the key.
    void whenEnded(std::function<void(bool presentedKey)> ended) { m_ended = std::move(ended); }
    // Whether a request of the connection presented the server's key.
    bool hasPresentedKey() const { return m_presentedKey; }
    // Whether a whole request head of the connection arrived without the key,
    // and none has presented it since.
    bool isKeyless() const { return m_sentHead && !m_presentedKey; }
    // Whether the connection may give its slot up to one that has presented
    // the key: it has not presented it, is neither serving a request nor
    // sending an answer, and has sent a request without it, sent part of a
    // head, sent nothing, or had its time. A new connection whose whole first head waits unhandled, in
    // its socket or the system (the server was busy), may be the
    // application's, and does not give way.
    bool mayGiveWayToKeyed(std::chrono::steady_clock::time_point now) const;
    const QString& peer() const { return m_peer; }

    // How readily the connection gives its slot up to another client's, the
    // readiest first: one that waits for its next request (0) or for the rest
    // of a request (1); none while a request is served or an answer is being
    // sent (it ends by the idle timeout when its client stops reading).
    std::optional<int> slotYieldRank() const;
    // Closes the connection to free its slot for another client: an idle one
    // plainly, a request that has begun to arrive with 503. One that does not
    // give way (slotYieldRank() is none) stays.
    void yieldSlot();

    // Answers a connection that is not served with status and message, and
    // closes it; a client that does not read the answer is cut off after `patience`.
    static void refuseAtOnce(QTcpSocket* socket, int status, const QString& message,
                             std::chrono::milliseconds patience);

private:
    // What the connection waits for, and so which timeout runs.
    enum class Waiting {
        nothing, // a request is with its handler
        request, // the next request: none of it has arrived yet
        rest,    // the rest of a request that has begun to arrive
        reader,  // the client to read answers that wait to be sent
        close,   // the client to take the last answer and the connection's end
    };

    struct Head
    {
        qsizetype size = 0; // up to and with the blank line
        qint64 bodyLength = 0;
        HttpRequest request;
        bool keepAlive = true;
        bool expectsContinue = false;
        bool admitted = false; // it had its turn, and its body may be read
    };

    void readIncoming();
    void handleBuffered();
    // Reads from the socket only what the request being read still lacks, so
    // that a connection holds little beyond the body it was let in for; the
    // rest waits in the socket.
    void readWanted();
    // The head that ends at `headEnd` of the text; none when it was refused.
    std::optional<Head> parseHead(QByteArrayView text, qsizetype headEnd);
    // Whether the first request, whose head is whole at the start of the
    // text, was handed to another part that takes the connection over: one
    // without the key waits for its share's turn first.
    bool handOver(const QByteArray& start, qsizetype headEnd);
    // Whether the body of the parsed head may be read; if not, the request is answered.
    bool admitBody();
    // Counts the bytes of the body that have arrived as held; false, with the
    // request answered, when they do not fit.
    bool holdArrivedBody();
    void releaseBody();
    void answer(const HttpResponse& response, bool withBody);
    void refuse(int status, const QString& message);
    // A refusal for want of room: as refuse(), but for a connection without
    // the key only in a turn of the keyless share.
    void refuseInTurn(int status, const QString& message);
    bool holdsTooMuchOutput() const;
    // Whether an answer of this many bytes may wait unread beside what the
    // client's address and all clients leave unread already; a small one may.
    bool hasRoomToLeaveUnread(qint64 bytes) const;
    // Counts what the socket still has to send as this connection's part of the unread answers.
    void countUnsent();
    void outputWritten();
    // Starts the timeout of what the connection now waits for, unless it already runs.
    void updateTimer();
    void timedOut();

    // The share that the connection's bodies and unread answers count in.
    PeerLoad& bodyLoad() { return m_bodyKeyless ? m_keyless->load() : *m_load; }
    PeerLoad& unsentLoad() { return m_unsentKeyless ? m_keyless->load() : *m_load; }
    // The head just parsed sorts the connection; false when it was refused.
    bool sortByKey();
    // Whether a whole first request head of the client waits, unhandled.
    bool hasHeadWaiting() const;
    // Whether a request of a connection without the key has its share's turn
    // now; else it is served (or handed over) when the turn comes.
    bool takeKeylessTurn();

    QTcpSocket* m_socket;
    HttpLimits m_limits;
    QTimer m_timer;
    QTimer m_turnTimer; // the next turn of the requests without the key
    Waiting m_waiting = Waiting::nothing;
    Dispatch m_dispatch;
    TakeOver m_takeOver;
    HeadCheck m_checkHead;
    KeyCheck m_keyCheck;
    std::function<bool(HttpConnection*)> m_admitKeyless;
    std::function<void(bool)> m_ended;
    std::shared_ptr<PeerLoad> m_load = std::make_shared<PeerLoad>();
    std::shared_ptr<KeylessShare> m_keyless =
        std::make_shared<KeylessShare>(HttpLimits().keylessRequestsPerSecond);
    std::chrono::steady_clock::time_point m_opened = std::chrono::steady_clock::now();
    qint64 m_bodyHeld = 0;        // this connection's part of the bodies held
    qint64 m_unsentHeld = 0;      // this connection's part of the unread answers
    bool m_bodyKeyless = false;   // the body held counts in the keyless share
    bool m_unsentKeyless = false; // the unread answers count in the keyless share
    QString m_peer;
    QByteArray m_buffer;
    std::optional<Head> m_head; // parsed, waiting for the rest of its body
    bool m_firstRequest = true;
    quint64 m_requests = 0;          // requests handed to the handler so far
    bool m_busy = false;             // a request is with its handler
    bool m_servingRead = false;      // the request being served changes nothing (GET)
    bool m_dispatching = false;      // inside the handler's call
    bool m_closeAfterAnswer = false; // the client asked to close, or the request was refused
    bool m_closing = false;
    bool m_continueSent = false;
    bool m_heldForOutput = false; // requests wait until the client reads its answers
    bool m_presentedKey = false;
    bool m_sentHead = false; // a whole request head arrived
};
