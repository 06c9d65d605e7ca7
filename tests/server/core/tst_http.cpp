#include "core/HttpServer.h"

#include <QTcpSocket>
#include <QTest>
#include <QTimer>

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
    void bodyArrivingInPiecesIsReadWhole();
    void refusedRequests_data();
    void refusedRequests();

private:
    // Everything the server writes until it closes the connection, which it must.
    QByteArray exchange(const QList<QByteArray>& pieces);

    std::unique_ptr<HttpServer> m_server;
    quint16 m_port = 0;
};

void TestHttp::init()
{
    m_server = std::make_unique<HttpServer>();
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
    m_port = m_server->listenOnLoopback(0);
    QVERIFY(m_port != 0);
}

QByteArray TestHttp::exchange(const QList<QByteArray>& pieces)
{
    QTcpSocket socket;
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return {};
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        QTest::qWait(20);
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

void TestHttp::bodyArrivingInPiecesIsReadWhole()
{
    const QByteArray answer = exchange(
        {"POST /echo HTTP/1.1\r\nContent-Le", "ngth: 11\r\nConnection: close\r\n\r\nhello", " world"});
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
    QVERIFY(answer.endsWith("POST /echo  hello world"));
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

QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
