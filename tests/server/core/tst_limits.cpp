#include "support/HttpTestClient.h"
#include "support/SystemSocket.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <algorithm>
#include <list>

// The connection limits of a running server, set small by its options:
// websockets count among the open connections, the next one beyond the cap
// is answered 503, a request that does not arrive in time is answered 408,
// and a body that its request's head already refuses is never read.
class TestLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectionsAreCappedWebsocketsIncluded();
    void requestThatDoesNotArriveIsAnswered408();
    void failedUpgradesHoldNoConnection();
    void bodiesOfRefusedRequestsAreNotRead_data();
    void bodiesOfRefusedRequestsAreNotRead();
    void connectionsAreCappedPerAddress();
    void realtimeSocketsAreCappedPerAddress();
    void bodiesHoldRoomOnlyAsTheyArrive();
    void oneAddressHoldsItsShareOfBodies();
    void refusalReachesAClientStillSending();
    void answersLeftUnreadAreBudgeted_data();
    void fullServerMakesRoomForOtherAddresses_data();
    void fullServerMakesRoomForOtherAddresses();
    void answersLeftUnreadAreBudgeted();
    void connectionsWithoutTheKeyGiveWay_data();
    void connectionsWithoutTheKeyGiveWay();
    void writesWhoseAnswersWouldWaitUnreadAreRefused();

private:
    static bool connectFrom(QTcpSocket& socket, const TestServer& server, const QString& address);
    // Sends a request that presents the server's key and reads its whole
    // answer, the connection kept open; the answer's status line, or what came.
    static QByteArray presentKey(QTcpSocket& socket, const TestServer& server);
    bool connectSocket(QTcpSocket& socket) const;
    QByteArray askOnce(const QByteArray& request) const;
    QByteArray askWhenThereIsRoom(const QByteArray& request) const;

    TestServer m_server{{QStringLiteral("--max-connections"), QStringLiteral("2"),
                         QStringLiteral("--request-timeout-seconds"), QStringLiteral("0.5")}};
};

void TestLimits::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

bool TestLimits::connectSocket(QTcpSocket& socket) const
{
    socket.connectToHost(QHostAddress::LocalHost, quint16(m_server.url().port()));
    return socket.waitForConnected(5000);
}

QByteArray TestLimits::askOnce(const QByteArray& request) const
{
    QTcpSocket socket;
    if (!connectSocket(socket))
        return "(not connected)";
    socket.write(request);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
        return "(still open)";
    return socket.readAll();
}

// The server hears of a connection that ended on its own time, so the next one
// may still find it full: asks again until it is answered other than 503.
QByteArray TestLimits::askWhenThereIsRoom(const QByteArray& request) const
{
    QByteArray answer;
    const auto answered = [&] {
        answer = askOnce(request);
        return !answer.startsWith("HTTP/1.1 503 ");
    };
    return QTest::qWaitFor(answered, 10000) ? answer : "(still full) " + answer;
}

void TestLimits::connectionsAreCappedWebsocketsIncluded()
{
    QWebSocket feed;
    QUrl feedUrl = m_server.url();
    feedUrl.setScheme(QStringLiteral("ws"));
    feedUrl.setPath(QStringLiteral("/realtime/v1/websocket"));
    feedUrl.setQuery(QStringLiteral("apikey=%1&vsn=1.0.0").arg(m_server.anonKey()));
    feed.open(feedUrl);
    QVERIFY(QTest::qWaitFor([&] { return feed.state() == QAbstractSocket::ConnectedState; }, 5000));
    QTcpSocket idle;
    QVERIFY(connectSocket(idle));
    QCOMPARE(presentKey(idle, m_server), QByteArray("HTTP/1.1 200 OK"));

    QTcpSocket third;
    QVERIFY(connectSocket(third));
    QVERIFY(QTest::qWaitFor([&] { return third.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(third.readAll().startsWith("HTTP/1.1 503 "));

    // The closed websocket makes room again.
    idle.abort();
    feed.close();
    QVERIFY(QTest::qWaitFor([&] { return feed.state() == QAbstractSocket::UnconnectedState; }, 5000));
    const QByteArray answer =
        askWhenThereIsRoom("GET /auth/confirmed HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.constData());
}

void TestLimits::requestThatDoesNotArriveIsAnswered408()
{
    QTcpSocket slow;
    QVERIFY(connectSocket(slow));
    QElapsedTimer clock;
    clock.start();
    slow.write("GET /auth/confirmed HTTP/1.1\r\nHost: x\r\n");
    QVERIFY(QTest::qWaitFor([&] { return slow.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(slow.readAll().startsWith("HTTP/1.1 408 "));
    QVERIFY(clock.elapsed() >= 400);
}

void TestLimits::failedUpgradesHoldNoConnection()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTcpSocket upgrade;
        QVERIFY(connectSocket(upgrade));
        // No Sec-WebSocket-Key: the handshake fails.
        upgrade.write("GET /realtime/v1/websocket?apikey=" + m_server.anonKey().toLatin1() +
                      "&vsn=1.0.0 HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
        QVERIFY(QTest::qWaitFor([&] { return upgrade.state() == QAbstractSocket::UnconnectedState; }, 5000));
    }
    const QByteArray answer =
        askWhenThereIsRoom("GET /auth/confirmed HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.constData());
}

void TestLimits::bodiesOfRefusedRequestsAreNotRead_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("statusLine");
    const QByteArray key = "apikey: " + m_server.anonKey().toLatin1() + "\r\n";
    const QByteArray megabytes40 = "Content-Length: 41943040\r\n\r\n";
    QTest::newRow("rows without the key")
        << QByteArray("POST /rest/v1/tasks HTTP/1.1\r\nContent-Type: application/json\r\n"
                      "Content-Length: 8388608\r\n\r\n")
        << QByteArray("HTTP/1.1 401 ");
    QTest::newRow("rows over their limit")
        << "POST /rest/v1/tasks HTTP/1.1\r\nContent-Type: application/json\r\n" + key + megabytes40
        << QByteArray("HTTP/1.1 413 ");
    QTest::newRow("an upload without a user")
        << "POST /storage/v1/object/invoice-templates/someone/a.pdf HTTP/1.1\r\n" + key + megabytes40
        << QByteArray("HTTP/1.1 401 ");
    QTest::newRow("a function without a user")
        << "POST /functions/v1/vornelo-ai HTTP/1.1\r\n" + key + "Content-Length: 4194304\r\n\r\n"
        << QByteArray("HTTP/1.1 401 ");
    QTest::newRow("auth without the key")
        << QByteArray("POST /auth/v1/signup HTTP/1.1\r\nContent-Length: 1000\r\n\r\n")
        << QByteArray("HTTP/1.1 401 ");
}

void TestLimits::bodiesOfRefusedRequestsAreNotRead()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, statusLine);
    QTcpSocket socket;
    QVERIFY(connectSocket(socket));
    socket.write(head);
    QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    const QByteArray answer = socket.readAll();
    QVERIFY2(answer.startsWith(statusLine), answer.constData());
}

bool TestLimits::connectFrom(QTcpSocket& socket, const TestServer& server, const QString& address)
{
    if (!socket.bind(QHostAddress(address)))
        return false;
    socket.connectToHost(QHostAddress::LocalHost, quint16(server.url().port()));
    return socket.waitForConnected(5000);
}

void TestLimits::connectionsAreCappedPerAddress()
{
    TestServer server{{QStringLiteral("--max-connections-per-address"), QStringLiteral("2")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    std::list<QTcpSocket> held(2);
    for (QTcpSocket& socket : held) {
        QVERIFY(connectFrom(socket, server, QStringLiteral("127.0.0.1")));
        QCOMPARE(presentKey(socket, server), QByteArray("HTTP/1.1 200 OK"));
    }

    QTcpSocket third;
    QVERIFY(connectFrom(third, server, QStringLiteral("127.0.0.1")));
    QVERIFY(QTest::qWaitFor([&] { return third.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(third.readAll().startsWith("HTTP/1.1 503 "));

    // Another address has its own share.
    QTcpSocket other;
    QVERIFY(connectFrom(other, server, QStringLiteral("127.0.0.2")));
    other.write("GET /auth/confirmed HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QVERIFY(QTest::qWaitFor([&] { return other.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(other.readAll().startsWith("HTTP/1.1 200 "));
}

void TestLimits::realtimeSocketsAreCappedPerAddress()
{
    TestServer server{{QStringLiteral("--max-sockets-per-address"), QStringLiteral("1")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QUrl feedUrl = server.url();
    feedUrl.setScheme(QStringLiteral("ws"));
    feedUrl.setPath(QStringLiteral("/realtime/v1/websocket"));
    feedUrl.setQuery(QStringLiteral("apikey=%1&vsn=1.0.0").arg(server.anonKey()));
    const auto opens = [&](QWebSocket& feed) {
        feed.open(feedUrl);
        return QTest::qWaitFor([&] { return feed.state() != QAbstractSocket::ConnectingState; }, 5000) &&
               feed.state() == QAbstractSocket::ConnectedState;
    };
    QWebSocket first;
    QVERIFY(opens(first));
    QWebSocket second;
    QVERIFY(!opens(second));
    first.close();
    QVERIFY(QTest::qWaitFor([&] { return first.state() == QAbstractSocket::UnconnectedState; }, 5000));
    // The server hears of the closed socket on its own time: new ones try until it has.
    std::list<QWebSocket> attempts;
    QVERIFY(QTest::qWaitFor([&] { return opens(attempts.emplace_back()); }, 10000));
}

// Heads that declare large bodies and send none of them hold no room:
// everyone else's requests are still read.
void TestLimits::bodiesHoldRoomOnlyAsTheyArrive()
{
    TestServer server{{QStringLiteral("--max-held-body-bytes"), QStringLiteral("2097152")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QByteArray head = "POST /auth/v1/token?grant_type=password HTTP/1.1\r\nHost: x\r\napikey: " +
                            server.anonKey().toLatin1() +
                            "\r\nContent-Type: application/json\r\nContent-Length: 1048576\r\n\r\n";
    std::list<QTcpSocket> stalled(4);
    for (QTcpSocket& socket : stalled) {
        QVERIFY(connectFrom(socket, server, QStringLiteral("127.0.0.1")));
        socket.write(head);
        QVERIFY(socket.waitForBytesWritten(5000));
    }
    HttpTestClient client(server);
    const HttpReply signIn = client.signIn(QStringLiteral("nobody@example.com"));
    QCOMPARE(signIn.status, 400);
    QCOMPARE(signIn.errorCode(), QStringLiteral("invalid_credentials"));
}

void TestLimits::oneAddressHoldsItsShareOfBodies()
{
    TestServer server{{QStringLiteral("--max-held-body-bytes-per-address"), QStringLiteral("1048576")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser user = client.signUp(QStringLiteral("sender@example.com"));
    QVERIFY(!user.token.isEmpty());
    const QByteArray head =
        "POST /rest/v1/projects HTTP/1.1\r\nHost: x\r\napikey: " + server.anonKey().toLatin1() +
        "\r\nAuthorization: Bearer " + user.bearer() +
        "\r\nContent-Type: application/json\r\nContent-Length: 4194304\r\n\r\n";
    QTcpSocket sender;
    QVERIFY(connectFrom(sender, server, QStringLiteral("127.0.0.1")));
    sender.write(head + QByteArray(2 * 1024 * 1024, ' '));
    QVERIFY(QTest::qWaitFor([&] { return sender.state() == QAbstractSocket::UnconnectedState; }, 10000));
    QVERIFY(sender.readAll().startsWith("HTTP/1.1 503 "));

    // What it held is given back once the server has closed its connection.
    const QJsonObject project{{QStringLiteral("name"), QStringLiteral("P")}};
    QTRY_COMPARE(client.post(QStringLiteral("projects"), user, project).status, 201);
}

// A body refused halfway is answered and the connection closed while the
// client still sends: the client reads the answer and then the end, not a
// reset, which can reach it while it writes and take the answer with it. A
// socket of the system rather than Qt's tells the two apart.
void TestLimits::refusalReachesAClientStillSending()
{
    TestServer server{{QStringLiteral("--max-held-body-bytes-per-address"), QStringLiteral("1048576")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser user = client.signUp(QStringLiteral("streamer@example.com"));
    QVERIFY(!user.token.isEmpty());
    SystemSocket socket(quint16(server.url().port()));
    QVERIFY2(socket.isConnected(), qPrintable(socket.firstError()));

    // The whole request at once, its body four times what the address may hold.
    const QByteArray request =
        "POST /rest/v1/projects HTTP/1.1\r\nHost: x\r\napikey: " + server.anonKey().toLatin1() +
        "\r\nAuthorization: Bearer " + user.bearer() +
        "\r\nContent-Type: application/json\r\nContent-Length: 4194304\r\n\r\n" +
        QByteArray(4 * 1024 * 1024, ' ');
    socket.sendAll(request);
    socket.receiveUntil();
    QVERIFY2(socket.errors.isEmpty(),
             qPrintable(QStringLiteral("the connection failed: ") + socket.firstError()));
    QVERIFY2(socket.received.startsWith("HTTP/1.1 503 "), socket.received.left(200).constData());
}

void TestLimits::answersLeftUnreadAreBudgeted_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QStringList>("hostileAddresses");
    QTest::addColumn<int>("otherAddressStatus");

    const QStringList oneAddress{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("127.0.0.1")};
    QTest::newRow("one address") << QStringLiteral("--max-unread-answer-bytes-per-address") << true
                                 << oneAddress << 200;
    const QStringList manyAddresses{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.3"),
                                    QStringLiteral("127.0.0.4")};
    QTest::newRow("all addresses") << QStringLiteral("--max-unread-answer-bytes") << true << manyAddresses
                                   << 503;
    // A browser's downloads share one small budget, whatever their address.
    QTest::newRow("without the key") << QStringLiteral("--max-keyless-unread-answer-bytes") << false
                                     << manyAddresses << 503;
}

void TestLimits::answersLeftUnreadAreBudgeted()
{
    QFETCH(QString, option);
    QFETCH(bool, withKey);
    QFETCH(QStringList, hostileAddresses);
    QFETCH(int, otherAddressStatus);

    // 4 MiB may wait unread; each download is 16 MiB, far more than the
    // system's socket buffers take off the server's hands.
    TestServer server{{option, QStringLiteral("4194304")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser owner = client.signUp(QStringLiteral("reader@example.com"));
    QVERIFY(!owner.token.isEmpty());
    const QByteArray object = "storage/v1/object/invoice-templates/" + owner.id.toLatin1() + "/large.pdf";
    HttpTestClient::Options upload;
    upload.bearer = owner.bearer();
    upload.headers = {{"Content-Type", "application/pdf"}};
    QCOMPARE(client.send("POST", object, "%PDF-1.7\n" + QByteArray(16 * 1024 * 1024, 'x'), upload).status,
             200);
    const HttpReply signing = client.sendJson(
        "POST", "storage/v1/object/sign/invoice-templates/" + owner.id.toLatin1() + "/large.pdf",
        owner.bearer(), {{QStringLiteral("expiresIn"), 600}});
    QCOMPARE(signing.status, 200);
    // A signed link needs no key: a browser's GET; the application presents it.
    const QByteArray download = "GET /storage/v1" +
                                signing.json().value(QStringLiteral("signedURL")).toString().toLatin1() +
                                " HTTP/1.1\r\nHost: x\r\n" +
                                (withKey ? "apikey: " + server.anonKey().toLatin1() + "\r\n" : "") + "\r\n";
    // The status line's start, or less when none came.
    const auto statusOf = [](QTcpSocket& socket) {
        const bool arrived = QTest::qWaitFor([&] { return socket.bytesAvailable() >= 12; }, 10000);
        return arrived ? socket.peek(12) : socket.peek(12) + " (no answer)";
    };

    // Each asks for a download and never reads it: the first waits unread,
    // the others are refused rather than held.
    std::list<QTcpSocket> hostile(size_t(hostileAddresses.size()));
    auto address = hostileAddresses.cbegin();
    QByteArrayList statuses;
    for (QTcpSocket& socket : hostile) {
        socket.setReadBufferSize(64); // what Qt takes from the system for the test to peek at
        QVERIFY(connectFrom(socket, server, *address++));
        socket.write(download);
        statuses.append(statusOf(socket));
    }
    QCOMPARE(statuses.first(), QByteArray("HTTP/1.1 200"));
    for (qsizetype later = 1; later < statuses.size(); ++later)
        QCOMPARE(statuses.at(later), QByteArray("HTTP/1.1 503"));

    QTcpSocket other;
    QVERIFY(connectFrom(other, server, QStringLiteral("127.0.0.2")));
    other.write(download);
    QCOMPARE(statusOf(other),
             QByteArray("HTTP/1.1 %1").replace("%1", QByteArray::number(otherAddressStatus)));
    other.abort();

    // Room comes back once the unread answers are gone.
    for (QTcpSocket& socket : hostile)
        socket.abort();
    const auto downloadsAgain = [&] {
        QTcpSocket again;
        if (!connectFrom(again, server, QStringLiteral("127.0.0.1")))
            return false;
        again.write(download);
        return statusOf(again) == "HTTP/1.1 200";
    };
    QVERIFY(QTest::qWaitFor(downloadsAgain, 10000));
}

void TestLimits::fullServerMakesRoomForOtherAddresses_data()
{
    QTest::addColumn<QByteArray>("heldWith");

    QTest::newRow("idle connections") << QByteArray();
    QTest::newRow("requests that trickle in") << QByteArray("GET /auth/confirmed HTTP/1.1\r\n");
}

void TestLimits::fullServerMakesRoomForOtherAddresses()
{
    QFETCH(QByteArray, heldWith);

    TestServer server{{QStringLiteral("--max-connections"), QStringLiteral("4")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Two addresses take every slot.
    const QStringList holders{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.3")};
    std::list<QTcpSocket> held(size_t(holders.size()));
    auto holder = holders.cbegin();
    for (QTcpSocket& socket : held) {
        QVERIFY(connectFrom(socket, server, *holder++));
        if (!heldWith.isEmpty()) {
            socket.write(heldWith);
            QVERIFY(socket.waitForBytesWritten(5000));
        }
    }

    // A third address still gets in: one of theirs makes room.
    QTcpSocket fair;
    QVERIFY(connectFrom(fair, server, QStringLiteral("127.0.0.2")));
    fair.write("GET /auth/confirmed HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY(QTest::qWaitFor([&] { return fair.bytesAvailable() >= 12; }, 10000));
    QVERIFY2(fair.peek(12) == "HTTP/1.1 200", fair.peek(12).constData());
    const auto closed = [&] {
        return std::count_if(held.begin(), held.end(), [](const QTcpSocket& socket) {
            return socket.state() == QAbstractSocket::UnconnectedState;
        });
    };
    QTRY_COMPARE(closed(), 1);

    // The crowded addresses do not take the slot back: a new connection of
    // theirs takes the place of another of theirs.
    QTcpSocket again;
    QVERIFY(connectFrom(again, server, QStringLiteral("127.0.0.1")));
    QTRY_COMPARE(closed(), 2);
    again.write("GET /auth/confirmed HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY(QTest::qWaitFor([&] { return again.bytesAvailable() >= 12; }, 10000));
    QVERIFY2(again.peek(12) == "HTTP/1.1 200", again.peek(12).constData());
    QCOMPARE(fair.state(), QAbstractSocket::ConnectedState);
}

QByteArray TestLimits::presentKey(QTcpSocket& socket, const TestServer& server)
{
    socket.write("GET /auth/confirmed HTTP/1.1\r\nHost: x\r\napikey: " + server.anonKey().toLatin1() +
                 "\r\n\r\n");
    QByteArray answer;
    const auto whole = [&] {
        answer += socket.readAll();
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        const qsizetype lengthAt = answer.indexOf("Content-Length: ");
        if (headEnd < 0 || lengthAt < 0 || lengthAt > headEnd)
            return false;
        const qsizetype lengthEnd = answer.indexOf("\r\n", lengthAt);
        const qint64 length = answer.mid(lengthAt + 16, lengthEnd - lengthAt - 16).toLongLong();
        return answer.size() >= headEnd + 4 + length;
    };
    if (!QTest::qWaitFor(whole, 10000))
        return "(incomplete) " + answer.left(200);
    return answer.left(answer.indexOf("\r\n"));
}

void TestLimits::connectionsWithoutTheKeyGiveWay_data()
{
    QTest::addColumn<QString>("option");

    QTest::newRow("of one address") << QStringLiteral("--max-connections-per-address");
    QTest::newRow("of all addresses") << QStringLiteral("--max-connections");
}

// Another user of the machine, without the key, holds idle connections from
// the application's own address, and opens new ones as the old are closed:
// the application's connection that presented the key keeps its slot, and its
// new ones get slots.
void TestLimits::connectionsWithoutTheKeyGiveWay()
{
    QFETCH(QString, option);

    TestServer server{{option, QStringLiteral("4")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString address = QStringLiteral("127.0.0.1");
    QTcpSocket application;
    QVERIFY(connectFrom(application, server, address));
    QCOMPARE(presentKey(application, server), QByteArray("HTTP/1.1 200 OK"));
    std::list<QTcpSocket> stranger(3);
    for (QTcpSocket& socket : stranger)
        QVERIFY(connectFrom(socket, server, address));

    for (int round = 0; round < 3; ++round) {
        QVERIFY(connectFrom(stranger.emplace_back(), server, address));
        QTcpSocket newcomer;
        QVERIFY(connectFrom(newcomer, server, address));
        QCOMPARE(presentKey(newcomer, server), QByteArray("HTTP/1.1 200 OK"));
    }
    QCOMPARE(application.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(presentKey(application, server), QByteArray("HTTP/1.1 200 OK"));

    // Connections that presented the key are not closed for newcomers.
    std::list<QTcpSocket> keyed(3);
    for (QTcpSocket& socket : keyed) {
        QVERIFY(connectFrom(socket, server, address));
        QCOMPARE(presentKey(socket, server), QByteArray("HTTP/1.1 200 OK"));
    }
    QTcpSocket oneTooMany;
    QVERIFY(connectFrom(oneTooMany, server, address));
    QVERIFY(QTest::qWaitFor([&] { return oneTooMany.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(oneTooMany.readAll().startsWith("HTTP/1.1 503 "));
    QCOMPARE(application.state(), QAbstractSocket::ConnectedState);
}

// Writes whose rows come back, left unread on several connections: the
// first answer waits unread, the later writes are refused and change nothing.
void TestLimits::writesWhoseAnswersWouldWaitUnreadAreRefused()
{
    // 4 MiB may wait unread; each answer is 16 MiB, far more than the
    // system's socket buffers take off the server's hands.
    TestServer server{{QStringLiteral("--max-unread-answer-bytes-per-address"), QStringLiteral("4194304")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser owner = client.signUp(QStringLiteral("writer@example.com"));
    QVERIFY(!owner.token.isEmpty());
    const QString description(2 * 1024 * 1024, u'x');
    for (int i = 0; i < 8; ++i) {
        const QJsonObject project{{QStringLiteral("name"), QStringLiteral("Large %1").arg(i)},
                                  {QStringLiteral("description"), description}};
        QCOMPARE(client.post(QStringLiteral("projects"), owner, project).status, 201);
    }
    const auto patch = [&](int rate) {
        const QByteArray body = "{\"hourly_rate\":" + QByteArray::number(rate) + "}";
        return "PATCH /rest/v1/projects?name=like.Large* HTTP/1.1\r\nHost: x\r\napikey: " +
               server.anonKey().toLatin1() + "\r\nAuthorization: Bearer " + owner.bearer() +
               "\r\nContent-Type: application/json\r\nPrefer: return=representation\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    // The head of the answer, or less when none came.
    const auto headOf = [](QTcpSocket& socket) {
        if (!QTest::qWaitFor([&] { return socket.peek(4096).contains("\r\n\r\n"); }, 20000))
            return "(no answer) " + socket.peek(200);
        const QByteArray start = socket.peek(4096);
        return start.left(start.indexOf("\r\n\r\n"));
    };

    std::list<QTcpSocket> writers(3);
    QByteArrayList heads;
    int rate = 0;
    for (QTcpSocket& socket : writers) {
        socket.setReadBufferSize(4096); // what Qt takes from the system for the test to peek at
        QVERIFY(connectFrom(socket, server, QStringLiteral("127.0.0.1")));
        socket.write(patch(++rate));
        heads.append(headOf(socket));
    }
    QVERIFY2(heads.first().startsWith("HTTP/1.1 200 "), heads.first().constData());
    for (qsizetype later = 1; later < heads.size(); ++later) {
        QVERIFY2(heads.at(later).startsWith("HTTP/1.1 503 "), heads.at(later).constData());
        QVERIFY2(heads.at(later).contains("\r\nRetry-After: 1"), heads.at(later).constData());
    }
    const HttpReply rates = client.get(QStringLiteral("projects?select=hourly_rate"), owner);
    QCOMPARE(rates.rows().size(), 8);
    for (const QJsonValue& row : rates.rows())
        QCOMPARE(row.toObject().value(QStringLiteral("hourly_rate")).toInt(), 1);

    // Room comes back once the unread answers are gone.
    for (QTcpSocket& socket : writers)
        socket.abort();
    const auto writesAgain = [&] {
        QTcpSocket again;
        again.setReadBufferSize(4096);
        return connectFrom(again, server, QStringLiteral("127.0.0.1")) && again.write(patch(++rate)) > 0 &&
               headOf(again).startsWith("HTTP/1.1 200 ");
    };
    QVERIFY(QTest::qWaitFor(writesAgain, 20000));
}

VORNELO_TEST_GUILESS_MAIN(TestLimits)
#include "tst_limits.moc"
