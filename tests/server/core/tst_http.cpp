#include "core/HttpServer.h"
#include "support/TestMain.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <list>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Small limits, so that each is reached in a moment.
HttpLimits testLimits()
{
    HttpLimits limits;
    limits.requestTimeout = 300ms;
    limits.idleTimeout = 600ms;
    limits.maxConnections = 8;
    limits.maxUnsentBytes = 64 * 1024;
    limits.maxHeldBodyBytes = 64 * 1024;
    return limits;
}

constexpr qsizetype bigAnswer = 256 * 1024;

// A client socket outside Qt's event loop, with a small receive buffer, that
// reads only when told: the server sees a client that leaves its answers unread.
class LazyClient
{
public:
    explicit LazyClient(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::fcntl(m_fd, F_SETFL, O_NONBLOCK);
        ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ~LazyClient() { ::close(m_fd); }
    LazyClient(const LazyClient&) = delete;
    LazyClient& operator=(const LazyClient&) = delete;

    // Writes all of it, turning the event loop while the socket is full.
    bool write(QByteArray data)
    {
        QDeadlineTimer deadline(10000);
        while (!data.isEmpty() && !deadline.hasExpired()) {
            const ssize_t sent = ::send(m_fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL);
            if (sent > 0) {
                data.remove(0, sent);
            } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINPROGRESS &&
                       errno != ENOTCONN) {
                return false;
            } else {
                QTest::qWait(5);
            }
        }
        return data.isEmpty();
    }

    // Reads until `bytes` have come or the server has closed the connection.
    qint64 read(qint64 bytes)
    {
        QDeadlineTimer deadline(20000);
        char buffer[65536];
        while (m_received < bytes && !deadline.hasExpired()) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                m_received += got;
            } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                m_closed = true;
                break;
            } else {
                QTest::qWait(2);
            }
        }
        return m_received;
    }
    bool closed() const { return m_closed; }

private:
    int m_fd = -1;
    qint64 m_received = 0;
    bool m_closed = false;
};

// Turns the event loop until `value` has not changed for `quiet`.
template <typename Read>
void waitUntilSettled(Read value, std::chrono::milliseconds quiet)
{
    auto last = value();
    QElapsedTimer still;
    still.start();
    QDeadlineTimer deadline(10000);
    while (still.elapsed() < quiet.count() && !deadline.hasExpired()) {
        QTest::qWait(20);
        if (value() != last) {
            last = value();
            still.restart();
        }
    }
}

} // namespace

// The HTTP front in process, spoken to over a raw socket: requests on one
// connection are answered in their order, bodies arrive whole, and requests
// it cannot serve are refused with a status and the connection closed.
// The server runs in this thread: the client waits with the event loop turning.
class TestHttp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pipelinedRequestsAreAnsweredInOrder();
    void onlyTheFirstAnswerToARequestCounts();
    void bodyArrivingInPiecesIsReadWhole();
    void largeAnswersArriveWhole();
    void refusedRequests_data();
    void refusedRequests();
    void slowAndIdleConnectionsAreClosed_data();
    void slowAndIdleConnectionsAreClosed();
    void unreadAnswersHoldFurtherRequests();
    void clientThatNeverReadsIsCutOff();
    void connectionsAreCapped();
    void bodiesAreJudgedByTheirHead_data();
    void bodiesAreJudgedByTheirHead();
    void heldBodiesAreBounded();

private:
    void startServer(const HttpLimits& limits);
    // Everything the server writes until it closes the connection, which it
    // must; `pause` passes between the pieces.
    QByteArray exchange(const QList<QByteArray>& pieces, std::chrono::milliseconds pause = 20ms);

    std::unique_ptr<HttpServer> m_server;
    quint16 m_port = 0;
    int m_bigAnswers = 0; // requests that reached /big
};

void TestHttp::init()
{
    startServer(testLimits());
}

void TestHttp::startServer(const HttpLimits& limits)
{
    m_server = std::make_unique<HttpServer>(limits);
    m_bigAnswers = 0;
    m_server->addRoute(QStringLiteral("/big"), [this](const HttpRequest&) {
        ++m_bigAnswers;
        HttpResponse response;
        response.contentType = "text/plain";
        response.body = QByteArray(bigAnswer, 'x');
        return response;
    });
    // Echoes method, path, first query item and body; answers /later/ on the next turn of the event loop.
    m_server->addRoute(QStringLiteral("/echo"), [](const HttpRequest& request) {
        HttpResponse response;
        response.contentType = "text/plain";
        response.body = request.method + ' ' + request.path.toUtf8() + ' ' +
                        request.query.value(0).second.toUtf8() + ' ' + request.body;
        return response;
    });
    m_server->addRoute(QStringLiteral("/later"), [](const HttpRequest& request, ReplyCallback reply) {
        QTimer::singleShot(20, [reply, path = request.path] {
            HttpResponse response;
            response.contentType = "text/plain";
            response.body = path.toUtf8();
            reply(response);
        });
    });
    // Handlers that answer more than once: at once, before throwing, and once more after the next request
    // began.
    const auto text = [](const QByteArray& body) {
        HttpResponse response;
        response.contentType = "text/plain";
        response.body = body;
        return response;
    };
    m_server->addRoute(QStringLiteral("/twice"), [text](const HttpRequest&, ReplyCallback reply) {
        reply(text("first"));
        reply(text("second"));
    });
    m_server->addRoute(QStringLiteral("/throws"), [text](const HttpRequest&, ReplyCallback reply) {
        reply(text("answered"));
        throw std::runtime_error("after the answer");
    });
    m_server->addRoute(QStringLiteral("/stale"), [text](const HttpRequest&, ReplyCallback reply) {
        reply(text("now"));
        QTimer::singleShot(5, [reply, text] { reply(text("too late")); });
    });
    m_server->addRoute(QStringLiteral("/keyed"), [](const HttpRequest& request) {
        HttpResponse response;
        response.contentType = "text/plain";
        response.body = request.body;
        return response;
    });
    m_server->setIntake(QStringLiteral("/keyed"),
                        {1024, [](const HttpRequest& head) -> std::optional<HttpResponse> {
                             if (head.header("apikey") == "key") {
                                 return std::nullopt;
                             }
                             return HttpResponse::json(
                                 401, QJsonObject{{QStringLiteral("message"), QStringLiteral("no key")}});
                         }});
    m_port = m_server->listenOnLoopback(0);
    QVERIFY(m_port != 0);
}

QByteArray TestHttp::exchange(const QList<QByteArray>& pieces, std::chrono::milliseconds pause)
{
    QTcpSocket socket;
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return {};
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        QTest::qWait(int(pause.count()));
    }
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
        return "(still open) " + received;
    return received;
}

void TestHttp::pipelinedRequestsAreAnsweredInOrder()
{
    const QByteArray answers =
        exchange({"GET /later/first HTTP/1.1\r\nHost: x\r\n\r\n"
                  "GET /echo%20me?q=a%26b HTTP/1.1\r\nHost: x\r\n\r\n"
                  "GET /later/third HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"});
    const qsizetype first = answers.indexOf("/later/first");
    const qsizetype second = answers.indexOf("GET /echo me a&b ");
    const qsizetype third = answers.indexOf("/later/third");
    QVERIFY2(first > 0 && second > first && third > second, answers.constData());
    QCOMPARE(answers.count("HTTP/1.1 200 OK\r\n"), 3);
    QVERIFY(answers.contains("Connection: close\r\n"));
}

void TestHttp::onlyTheFirstAnswerToARequestCounts()
{
    const QByteArray answers = exchange({"GET /twice HTTP/1.1\r\nHost: x\r\n\r\n"
                                         "GET /throws HTTP/1.1\r\nHost: x\r\n\r\n"
                                         "GET /stale HTTP/1.1\r\nHost: x\r\n\r\n"
                                         "GET /later/next HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"});
    QCOMPARE(answers.count("HTTP/1.1 200 OK\r\n"), 4);
    for (const char* kept : {"first", "answered", "now", "/later/next"}) {
        QVERIFY2(answers.contains(kept), answers.constData());
    }
    for (const char* dropped : {"second", "too late", " 500 "}) {
        QVERIFY2(!answers.contains(dropped), answers.constData());
    }
}

void TestHttp::bodyArrivingInPiecesIsReadWhole()
{
    const QByteArray answer = exchange(
        {"POST /echo HTTP/1.1\r\nContent-Le", "ngth: 11\r\nConnection: close\r\n\r\nhello", " world"});
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
    QVERIFY(answer.endsWith("POST /echo  hello world"));
}

// A large body leaves in a write of its own after its head: each answer is
// still its head and then exactly its body, in the order of the requests, and
// the answer to HEAD states the body's length without sending it.
void TestHttp::largeAnswersArriveWhole()
{
    const QByteArray answers = exchange({"GET /big HTTP/1.1\r\nHost: x\r\n\r\n"
                                         "HEAD /big HTTP/1.1\r\nHost: x\r\n\r\n"
                                         "GET /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"});
    const QByteArray bigHead =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(bigAnswer) +
        "\r\n\r\n";
    const QByteArray expected = bigHead + QByteArray(bigAnswer, 'x') + bigHead +
                                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n"
                                "Connection: close\r\n\r\nGET /echo  ";
    QCOMPARE(answers.size(), expected.size());
    QVERIFY(answers == expected);
}

void TestHttp::refusedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::newRow("malformed request line") << QByteArray("GET\r\n\r\n") << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("target not a path")
        << QByteArray("GET echo HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("header without colon")
        << QByteArray("GET /echo HTTP/1.1\r\nbroken\r\n\r\n") << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("separator in a header name")
        << QByteArray("GET /echo HTTP/1.1\r\nX(a): b\r\n\r\n") << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("header name beyond ASCII")
        << QByteArray("GET /echo HTTP/1.1\r\nX-\xc3\xa9: b\r\n\r\n") << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("method beyond ASCII")
        << QByteArray("G\xc3\xa9T /echo HTTP/1.1\r\n\r\n") << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("conflicting lengths")
        << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab")
        << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("signed length") << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: +1\r\n\r\na")
                                   << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("chunked body") << QByteArray(
                                         "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                                  << QByteArray("HTTP/1.1 501 ");
    QTest::newRow("body too large") << QByteArray(
                                           "POST /echo HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n")
                                    << QByteArray("HTTP/1.1 413 ");
    QTest::newRow("head too large") << "GET /echo HTTP/1.1\r\nX-Long: " + QByteArray(20000, 'a') + "\r\n\r\n"
                                    << QByteArray("HTTP/1.1 431 ");
    QTest::newRow("other version") << QByteArray("GET /echo HTTP/2.0\r\n\r\n") << QByteArray("HTTP/1.1 505 ");
    QTest::newRow("one bare line feed")
        << QByteArray("GET /echo HTTP/1.1\r\nHost: x\nX-A: b\r\n\r\n") << QByteArray("HTTP/1.1 400 ");
}

void TestHttp::refusedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    // The request after a refused one is never served: the connection closes.
    const QByteArray answer = exchange({request + "GET /echo HTTP/1.1\r\n\r\n"});
    QVERIFY2(answer.startsWith(statusLine), answer.constData());
    QVERIFY2(!answer.contains("GET /echo"), answer.constData());
}

void TestHttp::slowAndIdleConnectionsAreClosed_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<QByteArray>("answer"); // how the answer begins; empty: closed without one

    QTest::newRow("nothing sent") << QList<QByteArray>{} << 20 << QByteArray();
    QTest::newRow("head never finished")
        << QList<QByteArray>{"GET /echo HTTP/1.1\r\nHost: x\r\n"} << 20 << QByteArray("HTTP/1.1 408 ");
    QList<QByteArray> trickle;
    for (const char c : QByteArray("GET /echo HTTP/1.1\r\nHost: x\r\n\r\n")) {
        trickle.append(QByteArray(1, c));
    }
    QTest::newRow("head trickling in") << trickle << 60 << QByteArray("HTTP/1.1 408 ");
    QTest::newRow("body never finished")
        << QList<QByteArray>{"POST /echo HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"} << 20
        << QByteArray("HTTP/1.1 408 ");
    // A head whose lines end in bare line feeds never ends in CR LF CR LF: refused at once.
    QTest::newRow("bare line feeds") << QList<QByteArray>{"GET /echo HTTP/1.1\nHost: x\n\n"} << 20
                                     << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("idle after an answer")
        << QList<QByteArray>{"GET /echo HTTP/1.1\r\nHost: x\r\n\r\n"} << 20 << QByteArray("HTTP/1.1 200 ");
}

void TestHttp::slowAndIdleConnectionsAreClosed()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, pauseMs);
    QFETCH(QByteArray, answer);
    QElapsedTimer clock;
    clock.start();
    const QByteArray received = exchange(pieces, std::chrono::milliseconds(pauseMs));
    QVERIFY2(!received.startsWith("(still open)"), received.constData());
    QVERIFY2(received.startsWith(answer), received.constData());
    if (answer.isEmpty()) {
        QVERIFY(received.isEmpty());
    }
    QVERIFY(clock.elapsed() < 4000);
}

void TestHttp::unreadAnswersHoldFurtherRequests()
{
    constexpr int requests = 64; // 16 MiB of answers, far more than the system buffers hold
    // The server waits for the reader longer than the settling below takes on a busy machine:
    // with the short idle time-out it may cut the client off before it starts to read.
    HttpLimits patient = testLimits();
    patient.idleTimeout = 30s;
    startServer(patient);
    LazyClient client(m_port);
    QVERIFY(client.write(QByteArray("GET /big HTTP/1.1\r\nHost: x\r\n\r\n").repeated(requests)));
    waitUntilSettled([this] { return m_bigAnswers; }, 500ms);
    // Only what the system buffers and the limit hold has been answered.
    QVERIFY2(m_bigAnswers < requests / 2, qPrintable(QString::number(m_bigAnswers)));
    // Read in time, every answer comes.
    QVERIFY(client.read(requests * bigAnswer) >= requests * bigAnswer);
    QCOMPARE(m_bigAnswers, requests);
}

void TestHttp::clientThatNeverReadsIsCutOff()
{
    LazyClient client(m_port);
    QVERIFY(client.write(QByteArray("GET /big HTTP/1.1\r\nHost: x\r\n\r\n").repeated(64)));
    waitUntilSettled([this] { return m_bigAnswers; }, 500ms);
    QTest::qWait(1000); // beyond the idle time-out
    const int answered = m_bigAnswers;
    client.read(64 * bigAnswer);
    QVERIFY(client.closed());
    QCOMPARE(m_bigAnswers, answered);
}

void TestHttp::connectionsAreCapped()
{
    std::list<QTcpSocket> open;
    const auto connectOne = [&] {
        QTcpSocket& socket = open.emplace_back();
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    };
    for (int i = 0; i < testLimits().maxConnections; ++i) {
        QVERIFY(connectOne());
    }
    QVERIFY(connectOne());
    QTcpSocket& refused = open.back();
    QVERIFY(QTest::qWaitFor([&] { return refused.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY2(refused.readAll().startsWith("HTTP/1.1 503 "), "refused without a 503");

    // A connection that ends makes room for the next.
    open.front().abort();
    open.pop_front();
    // The server sees the end when it next turns its event loop.
    QTRY_VERIFY(exchange({"GET /echo HTTP/1.1\r\nConnection: close\r\n\r\n"}).startsWith("HTTP/1.1 200 "));
}

void TestHttp::bodiesAreJudgedByTheirHead_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("statusLine");
    // Only the head is sent: a refusal must come without waiting for the body.
    QTest::newRow("no key") << QByteArray("POST /keyed HTTP/1.1\r\nContent-Length: 100\r\n\r\n")
                            << QByteArray("HTTP/1.1 401 ");
    QTest::newRow("over the route's limit")
        << QByteArray("POST /keyed HTTP/1.1\r\napikey: key\r\nContent-Length: 1025\r\n\r\n")
        << QByteArray("HTTP/1.1 413 ");
    QTest::newRow("over the default limit")
        << QByteArray("POST /echo HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n")
        << QByteArray("HTTP/1.1 413 ");
    QTest::newRow("no route") << QByteArray("POST /nowhere HTTP/1.1\r\nContent-Length: 100\r\n\r\n")
                              << QByteArray("HTTP/1.1 404 ");
}

void TestHttp::bodiesAreJudgedByTheirHead()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, statusLine);
    const QByteArray answer = exchange({head});
    QVERIFY2(answer.startsWith(statusLine), answer.constData());
    QVERIFY(answer.contains("Connection: close\r\n"));

    const QByteArray admitted = exchange(
        {"POST /keyed HTTP/1.1\r\napikey: key\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello"});
    QVERIFY2(admitted.startsWith("HTTP/1.1 200 ") && admitted.endsWith("hello"), admitted.constData());
}

void TestHttp::heldBodiesAreBounded()
{
    // The first request stays open through the whole test, which takes longer than the short
    // request time-out on a busy machine.
    HttpLimits patient = testLimits();
    patient.requestTimeout = 30s;
    startServer(patient);

    // A body holds room as it arrives: a head that only declares one holds none.
    QTcpSocket first;
    QByteArray firstAnswer;
    connect(&first, &QTcpSocket::readyRead, this, [&] { firstAnswer += first.readAll(); });
    first.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(QTest::qWaitFor([&] { return first.state() == QAbstractSocket::ConnectedState; }, 5000));
    first.write("POST /echo HTTP/1.1\r\nContent-Length: 40000\r\nExpect: 100-continue\r\n\r\n");
    QTRY_VERIFY(firstAnswer.startsWith("HTTP/1.1 100 Continue\r\n\r\n"));
    const QByteArray whole =
        exchange({"POST /echo HTTP/1.1\r\nContent-Length: 40000\r\nConnection: close\r\n\r\n" +
                  QByteArray(40000, 'w')});
    QVERIFY2(whole.startsWith("HTTP/1.1 200 "), whole.left(200).constData());

    // Most of the first body arrives and takes most of what all connections may hold.
    first.write(QByteArray(39000, 'a'));
    QVERIFY(first.waitForBytesWritten(5000));
    // Written is not yet read: the server must hold all of it before the next body comes, or that
    // one is taken first and this one refused.
    QTRY_COMPARE(m_server->heldBodyBytes(), qint64(39000));
    QTRY_VERIFY(exchange({"POST /echo HTTP/1.1\r\nContent-Length: 40000\r\n\r\n" + QByteArray(30000, 'b')})
                    .startsWith("HTTP/1.1 503 "));

    first.write(QByteArray(1000, 'a'));
    QTRY_VERIFY(firstAnswer.endsWith(QByteArray(40000, 'a')));
    QVERIFY(firstAnswer.contains("HTTP/1.1 200 "));

    // Served, the first body no longer counts.
    const QByteArray third =
        exchange({"POST /echo HTTP/1.1\r\nContent-Length: 40000\r\nConnection: close\r\n\r\n" +
                  QByteArray(40000, 'c')});
    QVERIFY2(third.startsWith("HTTP/1.1 200 "), third.left(200).constData());
}

VORNELO_TEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
