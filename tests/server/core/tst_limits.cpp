#include "support/TestServer.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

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

private:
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

    QTcpSocket third;
    QVERIFY(connectSocket(third));
    QVERIFY(QTest::qWaitFor([&] { return third.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(third.readAll().startsWith("HTTP/1.1 503 "));

    // The closed websocket makes room again.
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

QTEST_GUILESS_MAIN(TestLimits)
#include "tst_limits.moc"
