#include "support/HttpTestClient.h"
#include "support/ReopeningStranger.h"
#include "support/SystemSocket.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <list>
#include <memory>

namespace {

// A stranger's socket from a loopback address of its choice, with as small a
// receive window as it likes: what it is sent stays with the server once the
// window is full. Sends and receives wait at most 2 s; what could not be sent
// by then is left.
SystemSocket& keylessStranger(std::list<SystemSocket>& strangers, const QString& from, quint16 port,
                              int receiveWindow = 0)
{
    return strangers.emplace_back(port, receiveWindow, from, 2);
}

const QStringList fromTheApplicationsAddress{QStringLiteral("127.0.0.1")};
const QStringList fromOtherAddresses{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"),
                                     QStringLiteral("127.0.0.4")};

quint16 portOf(const TestServer& server)
{
    return quint16(server.url().port());
}

// A project whose row takes about `bytes`.
QJsonObject largeProject(const QString& name, int bytes)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("description"), QString(bytes, u'x')}};
}

// The resident memory of the server in bytes, read from the system: the
// process whose command line names the server's data file.
qint64 residentBytes(const TestServer& server)
{
    const QByteArray dataFile = server.dataFile().toLocal8Bit();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!commandLine.open(QIODevice::ReadOnly) || !commandLine.readAll().split('\0').contains(dataFile))
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return -1;
}

} // namespace

// Another user of the machine, without the server's key, beside the
// application's own client that presents it, on the application's address
// and on others: whatever the stranger holds counts in a small share of its
// own, and the application's requests are answered as if the stranger were not there.
class TestKeyless : public QObject
{
    Q_OBJECT

private slots:
    void strangersBodiesLeaveTheApplicationsRoom_data() { strangerAddresses(); }
    void strangersBodiesLeaveTheApplicationsRoom();
    void strangersUnreadAnswersLeaveTheApplicationsRoom_data() { strangerAddresses(); }
    void strangersUnreadAnswersLeaveTheApplicationsRoom();
    void reopenedConnectionsLeaveTheApplicationsNewOnes_data() { strangerAddresses(); }
    void reopenedConnectionsLeaveTheApplicationsNewOnes();
    void pipelinedRequestsWaitTheirTurn_data() { strangerAddresses(); }
    void pipelinedRequestsWaitTheirTurn();
    void requestsAnsweredFromTheHeadWaitTheirTurn_data();
    void requestsAnsweredFromTheHeadWaitTheirTurn();
    void reopenersLeaveTheServerToTheApplication_data();
    void reopenersLeaveTheServerToTheApplication();
    void memoryAStrangerLeavesIsGivenBack();
    void connectionsGivenUpAreCounted();
    void refusalsTakeTheStrangersTurns();

private:
    static void strangerAddresses();
};

void TestKeyless::strangerAddresses()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("the application's address") << fromTheApplicationsAddress;
    QTest::newRow("other addresses") << fromOtherAddresses;
}

// Bodies sent without the key to the pages a browser opens: a page that takes
// no body answers without reading it; a form's body counts in the share of
// those without the key. The application's writes still fit.
void TestKeyless::strangersBodiesLeaveTheApplicationsRoom()
{
    QFETCH(QStringList, addresses);
    TestServer server{{QStringLiteral("--max-held-body-bytes-per-address"), QStringLiteral("1048576"),
                       QStringLiteral("--max-held-body-bytes"), QStringLiteral("2097152")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser owner = client.signUp(QStringLiteral("owner@example.com"));
    QVERIFY(!owner.token.isEmpty());

    const QByteArray megabyte = "Content-Length: 1048576\r\n\r\n";
    const QList<QByteArray> heads{
        "POST /auth/confirmed HTTP/1.1\r\nHost: x\r\n" + megabyte,
        "POST /auth/v1/verify?type=signup&token=x HTTP/1.1\r\nHost: x\r\n" + megabyte,
        "POST /auth/v1/authorize HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
            megabyte,
        "POST /auth/reset HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 12000\r\n\r\n",
    };
    std::list<SystemSocket> stranger;
    for (int round = 0; round < 4; ++round) {
        for (const QString& address : addresses) {
            for (const QByteArray& head : heads) {
                SystemSocket& socket = keylessStranger(stranger, address, portOf(server));
                QVERIFY(socket.isConnected());
                const bool small = head.contains("Content-Length: 12000");
                socket.sendAll(head + QByteArray(small ? 8000 : 300 * 1024, 'x'));
            }
        }
    }
    // A page that takes no body answers at once, the body unread.
    SystemSocket page(portOf(server), 0, addresses.first(), 2);
    page.sendAll(heads.first() + QByteArray(1024, 'x'));
    page.receiveUntil();
    const QByteArray answer = page.received;
    QVERIFY2(answer.startsWith("HTTP/1.1 405 "), answer.left(100).constData());
    QTest::qWait(200); // the server reads what the stranger sent

    for (int write = 0; write < 3; ++write) {
        const HttpReply created = client.post(QStringLiteral("projects"), owner,
                                              largeProject(QStringLiteral("P%1").arg(write), 300000));
        QVERIFY2(created.status == 201, created.body.left(200).constData());
    }
}

// Requests without the key sent one after another and their answers never
// read: they count in the share of those without the key, and the
// application's large reads and writes that return rows are answered.
void TestKeyless::strangersUnreadAnswersLeaveTheApplicationsRoom()
{
    QFETCH(QStringList, addresses);
    const bool oneAddress = addresses == fromTheApplicationsAddress;
    TestServer server{{oneAddress ? QStringLiteral("--max-unread-answer-bytes-per-address")
                                  : QStringLiteral("--max-unread-answer-bytes"),
                       QStringLiteral("4194304")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser owner = client.signUp(QStringLiteral("reader@example.com"));
    QVERIFY(!owner.token.isEmpty());
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(client.post(QStringLiteral("projects"), owner, largeProject(QStringLiteral("Month"), 150000))
                     .status,
                 201);
    }

    QByteArray pipelined;
    for (int i = 0; i < 3000; ++i)
        pipelined += "GET /auth/confirmed HTTP/1.1\r\nHost: x\r\n\r\n";
    std::list<SystemSocket> stranger;
    for (int i = 0; i < 16; ++i) {
        SystemSocket& socket =
            keylessStranger(stranger, addresses.at(i % addresses.size()), portOf(server), 4096);
        QVERIFY(socket.isConnected());
        socket.sendAll(pipelined);
    }
    QTest::qWait(300); // the server answers what it is let

    for (int attempt = 0; attempt < 3; ++attempt) {
        const HttpReply read = client.get(QStringLiteral("projects?select=*"), owner);
        QVERIFY2(read.status == 200, read.body.left(200).constData());
        QCOMPARE(read.rows().size(), 2);
        const HttpReply changed =
            client.sendRows("PATCH", QStringLiteral("projects?name=eq.Month"), owner,
                            "{\"hourly_rate\":" + QByteArray::number(attempt + 1) + "}");
        QVERIFY2(changed.status == 200, changed.body.left(200).constData());
        QCOMPARE(changed.rows().size(), 2);
    }
}

// A stranger holds every connection the server takes and opens new ones as
// its old ones are closed: each new connection of the application, not yet
// read when the stranger's arrive, is served.
void TestKeyless::reopenedConnectionsLeaveTheApplicationsNewOnes()
{
    QFETCH(QStringList, addresses);
    TestServer server{{QStringLiteral("--max-connections"), QStringLiteral("8")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QByteArray page = "GET /auth/confirmed HTTP/1.1\r\nHost: x\r\n\r\n";
    std::list<QTcpSocket> stranger;
    int next = 0;
    const auto strangerOpens = [&] {
        QTcpSocket& socket = stranger.emplace_back();
        socket.bind(QHostAddress(addresses.at(next++ % addresses.size())));
        socket.connectToHost(QHostAddress::LocalHost, portOf(server));
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(page);
        return socket.waitForBytesWritten(5000);
    };
    // Answered, or refused: either way the server has read the requests.
    const auto strangerHeard = [&] {
        return QTest::qWaitFor(
            [&] {
                return std::all_of(stranger.begin(), stranger.end(), [](const QTcpSocket& socket) {
                    return socket.bytesAvailable() > 0 || socket.state() == QAbstractSocket::UnconnectedState;
                });
            },
            5000);
    };
    for (int i = 0; i < 8; ++i)
        QVERIFY(strangerOpens());
    QVERIFY(strangerHeard());

    const QByteArray keyed =
        "GET /auth/confirmed HTTP/1.1\r\nHost: x\r\napikey: " + server.anonKey().toLatin1() + "\r\n\r\n";
    int answered = 0;
    const int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        QTcpSocket application;
        application.connectToHost(QHostAddress::LocalHost, portOf(server));
        QVERIFY(application.waitForConnected(5000));
        application.write(keyed);
        QVERIFY(application.waitForBytesWritten(5000));
        // The stranger replaces all of its connections at once, while the
        // application's request may still wait to be read.
        for (int reopened = 0; reopened < 9; ++reopened)
            QVERIFY(strangerOpens());
        QVERIFY(strangerHeard());
        const bool ended = QTest::qWaitFor(
            [&] {
                return application.bytesAvailable() >= 12 ||
                       application.state() != QAbstractSocket::ConnectedState;
            },
            5000);
        if (ended && application.peek(12) == "HTTP/1.1 200")
            ++answered;
        std::erase_if(stranger, [](const QTcpSocket& socket) {
            return socket.state() == QAbstractSocket::UnconnectedState;
        });
    }
    QCOMPARE(answered, rounds);
}

// Strangers send thousands of requests at once on each connection and read
// the answers: the application's reads are served while most of theirs still wait.
void TestKeyless::pipelinedRequestsWaitTheirTurn()
{
    QFETCH(QStringList, addresses);
    TestServer server{{QStringLiteral("--keyless-requests-per-second"), QStringLiteral("50")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser owner = client.signUp(QStringLiteral("busy@example.com"));
    QVERIFY(!owner.token.isEmpty());
    QCOMPARE(client.post(QStringLiteral("projects"), owner, largeProject(QStringLiteral("One"), 10)).status,
             201);

    QByteArray pipelined;
    const int perConnection = 2000;
    for (int i = 0; i < perConnection; ++i)
        pipelined += "GET /auth/confirmed HTTP/1.1\r\nHost: x\r\n\r\n";
    std::list<QTcpSocket> stranger(8);
    qint64 answers = 0;
    int next = 0;
    for (QTcpSocket& socket : stranger) {
        socket.bind(QHostAddress(addresses.at(next++ % addresses.size())));
        socket.connectToHost(QHostAddress::LocalHost, portOf(server));
        QVERIFY(socket.waitForConnected(5000));
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [&answers, &socket] { answers += socket.readAll().count("HTTP/1.1 "); });
        socket.write(pipelined);
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::all_of(stranger.begin(), stranger.end(),
                               [](const QTcpSocket& s) { return s.bytesToWrite() == 0; });
        },
        10000));

    for (int read = 0; read < 5; ++read) {
        const HttpReply one = client.get(QStringLiteral("projects?select=id,name&limit=1"), owner);
        QCOMPARE(one.status, 200);
    }
    // Served at their pace, the strangers' requests are far from done.
    QVERIFY2(answers < qint64(stranger.size()) * perConnection / 4, qPrintable(QString::number(answers)));
}

void TestKeyless::requestsAnsweredFromTheHeadWaitTheirTurn_data()
{
    QTest::addColumn<QByteArray>("request");
    const QByteArray body = "Content-Length: 5\r\n\r\nhello";
    QTest::newRow("a link's page with a body")
        << "POST /auth/v1/verify?type=signup&token=x HTTP/1.1\r\nHost: x\r\n" + body;
    QTest::newRow("a page that takes no body") << "POST /auth/confirmed HTTP/1.1\r\nHost: x\r\n" + body;
    QTest::newRow("a route that needs the key") << "POST /auth/v1/signup HTTP/1.1\r\nHost: x\r\n" + body;
    QTest::newRow("no route") << "POST /nowhere HTTP/1.1\r\nHost: x\r\n" + body;
    const QByteArray upgrade =
        " HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    QTest::newRow("a realtime socket without the key") << "GET /realtime/v1/websocket?vsn=1.0.0" + upgrade;
    QTest::newRow("a realtime socket with another key")
        << "GET /realtime/v1/websocket?apikey=guessed&vsn=1.0.0" + upgrade;
}

// Requests without the key that are answered from their head, each on a
// connection of its own: they are served at the pace of the others without
// it, as many at once as that pace allows after a pause.
void TestKeyless::requestsAnsweredFromTheHeadWaitTheirTurn()
{
    QFETCH(QByteArray, request);
    const int perSecond = 5;
    TestServer server{{QStringLiteral("--keyless-requests-per-second"), QString::number(perSecond)}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QElapsedTimer sent;
    sent.start();
    std::list<QTcpSocket> stranger(60);
    for (QTcpSocket& socket : stranger) {
        socket.bind(QHostAddress(QStringLiteral("127.0.0.2")));
        socket.connectToHost(QHostAddress::LocalHost, portOf(server));
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request);
    }
    const auto answered = [&] {
        return std::count_if(stranger.begin(), stranger.end(),
                             [](const QTcpSocket& socket) { return socket.bytesAvailable() > 0; });
    };
    QVERIFY(QTest::qWaitFor([&] { return answered() > perSecond; }, 10000));
    QTest::qWait(500);
    const qsizetype served = answered();
    const qint64 allowed = perSecond + perSecond * (sent.elapsed() / 1000 + 1);
    QVERIFY2(served <= allowed,
             qPrintable(QStringLiteral("%1 answered, at most %2 allowed by now").arg(served).arg(allowed)));
    // Each is answered in its turn.
    QVERIFY(QTest::qWaitFor([&] { return answered() > served; }, 5000));
    const QByteArray first = std::find_if(stranger.begin(), stranger.end(), [](const QTcpSocket& socket) {
                                 return socket.bytesAvailable() > 0;
                             })->peek(9);
    QCOMPARE(first, QByteArray("HTTP/1.1 "));
}

void TestKeyless::reopenersLeaveTheServerToTheApplication_data()
{
    QTest::addColumn<QByteArray>("strangersRequest");
    QTest::newRow("strangers that send nothing") << QByteArray();
    QTest::newRow("strangers that send a request")
        << QByteArray("GET /auth/confirmed HTTP/1.1\r\nHost: x\r\n\r\n");
}

// Two strangers keep hundreds of connections each open without the key, from
// the application's address and another, and open each again the moment the
// server closes it: meanwhile the application's reads on the connections it
// keeps, a quick write, its new connections and its large downloads by signed
// link are answered, and a download of that link without the key (a
// browser's) whose answer had begun is not cut to make room, while the server
// goes on closing the strangers' connections.
void TestKeyless::reopenersLeaveTheServerToTheApplication()
{
    QFETCH(QByteArray, strangersRequest);
    // Far fewer connections than the strangers keep: most of theirs wait to be
    // taken at any time, as many as the system holds for the server.
    // The download without the key waits unread until the strangers are busy.
    TestServer server{{QStringLiteral("--max-connections"), QStringLiteral("128"),
                       QStringLiteral("--max-connections-per-address"), QStringLiteral("64"),
                       QStringLiteral("--idle-timeout-seconds"), QStringLiteral("600")}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser owner = client.signUp(QStringLiteral("flooded@example.com"));
    QVERIFY(!owner.token.isEmpty());
    const QByteArray invoice = "storage/v1/object/invoice-templates/" + owner.id.toLatin1() + "/invoice.pdf";
    const QByteArray pdf = "%PDF-1.7\n" + QByteArray(20 * 1024 * 1024, 'x');
    QCOMPARE(client.send("POST", invoice, pdf, {owner.bearer(), true, {{"Content-Type", "application/pdf"}}})
                 .status,
             200);
    const HttpReply signing = client.sendJson("POST", "storage/v1/object/sign/" + invoice.mid(18),
                                              owner.bearer(), {{QStringLiteral("expiresIn"), 600}});
    const QByteArray signedLink = signing.json().value(QStringLiteral("signedURL")).toString().toLatin1();
    QVERIFY2(!signedLink.isEmpty(), signing.body.constData());
    QCOMPARE(client.get(QStringLiteral("projects?select=id"), owner).status, 200);
    SystemSocket browser(portOf(server), 64 * 1024, QStringLiteral("127.0.0.1"), 60);
    QVERIFY(browser.sendAll("GET /storage/v1" + signedLink +
                            " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    QVERIFY2(browser.receiveUntil("\r\n\r\n"), qPrintable(browser.firstError()));
    QVERIFY2(browser.received.startsWith("HTTP/1.1 200 "), browser.received.left(100).constData());

    ReopeningStranger::Plan plan;
    plan.port = portOf(server);
    plan.from = QStringLiteral("127.0.0.1");
    plan.request = strangersRequest;
    ReopeningStranger first(plan);
    plan.from = QStringLiteral("127.0.0.2");
    ReopeningStranger second(plan);
    // The server closes a hundred of each one's connections to make room for
    // their new ones, which they open as theirs are closed.
    const int churning = plan.connections + 100;
    QVERIFY(QTest::qWaitFor([&] { return first.opens() > churning && second.opens() > churning; }, 60000));
    const int firstOpensBefore = first.opens();
    const int secondOpensBefore = second.opens();

    for (int read = 0; read < 5; ++read)
        QCOMPARE(client.get(QStringLiteral("projects?select=id"), owner).status, 200);
    QCOMPARE(client.post(QStringLiteral("projects"), owner, largeProject(QStringLiteral("Quick"), 10)).status,
             201);
    const QByteArray keyed =
        "GET /auth/confirmed HTTP/1.1\r\nHost: x\r\napikey: " + server.anonKey().toLatin1() + "\r\n\r\n";
    for (int fresh = 0; fresh < 10; ++fresh) {
        SystemSocket application(portOf(server), 0, QStringLiteral("127.0.0.1"), 15);
        QVERIFY2(application.isConnected(), qPrintable(application.firstError()));
        QVERIFY(application.sendAll(keyed));
        QVERIFY2(application.receiveUntil("\r\n"), qPrintable(application.firstError()));
        QVERIFY2(application.received.startsWith("HTTP/1.1 200 "),
                 application.received.left(100).constData());
    }
    for (int download = 0; download < 2; ++download) {
        // A connection of its own, as the application's downloads take.
        HttpTestClient downloader(server);
        const HttpReply pdfRead = downloader.send("GET", "storage/v1" + signedLink);
        QCOMPARE(pdfRead.status, 200);
        QCOMPARE(pdfRead.body.size(), pdf.size());
    }
    browser.receiveUntil();
    const qsizetype headEnd = browser.received.indexOf("\r\n\r\n") + 4;
    QCOMPARE(browser.received.size() - headEnd, pdf.size());
    QVERIFY(browser.received.endsWith(pdf.right(64)));
    // The server went on closing the strangers' connections meanwhile.
    QVERIFY(first.opens() > firstOpensBefore && second.opens() > secondOpensBefore);
}

// Hundreds of connections without the key from several addresses, each
// leaving requests and answers with the server, then gone: the memory they
// took goes back to the system.
void TestKeyless::memoryAStrangerLeavesIsGivenBack()
{
#if defined(VORNELO_ADDRESS_SANITIZER)
    QSKIP("The sanitizers' allocator keeps freed memory apart");
#endif
    TestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser owner = client.signUp(QStringLiteral("memory@example.com"));
    QVERIFY(!owner.token.isEmpty());
    const qint64 before = residentBytes(server);
    QVERIFY(before > 0);

    QByteArray pipelined;
    for (int i = 0; i < 3000; ++i)
        pipelined += "GET /auth/confirmed HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray partialForm =
        "POST /auth/reset HTTP/1.1\r\nHost: x\r\nContent-Length: 16000\r\n\r\n" + QByteArray(15000, 'x');
    {
        std::list<SystemSocket> stranger;
        for (int i = 0; i < 504; ++i) {
            SystemSocket& socket =
                keylessStranger(stranger, QStringLiteral("127.0.0.%1").arg(2 + i % 7), portOf(server), 4096);
            QVERIFY(socket.isConnected());
            socket.sendAll(i % 2 ? pipelined : partialForm);
        }
        QTest::qWait(500);
        // The application is served meanwhile.
        QCOMPARE(client.get(QStringLiteral("projects?select=id"), owner).status, 200);
    }
    const qint64 headroom = 48 * 1024 * 1024;
    qint64 after = 0;
    const bool givenBack = QTest::qWaitFor(
        [&] {
            after = residentBytes(server);
            return after >= 0 && after <= before + headroom;
        },
        10000);
    QVERIFY2(givenBack,
             qPrintable(QStringLiteral("%1 MB before, %2 MB after").arg(before >> 20).arg(after >> 20)));
}

// Connections given up in a churn are counted, not each written to the log.
void TestKeyless::connectionsGivenUpAreCounted()
{
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    QTemporaryDir folder;
    server.start(qEnvironmentVariable("VORNELO_SERVER"),
                 {QStringLiteral("--data"), folder.filePath(QStringLiteral("server.db")),
                  QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--max-connections"),
                  QStringLiteral("2")});
    QVERIFY(server.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor([&] { return server.canReadLine(); }, 60000));
    const QUrl url(
        QJsonDocument::fromJson(server.readLine()).object().value(QStringLiteral("url")).toString());
    QVERIFY(url.isValid());
    server.readAllStandardError();

    std::list<QTcpSocket> churn;
    for (int i = 0; i < 60; ++i) {
        QTcpSocket& socket = churn.emplace_back();
        socket.connectToHost(QHostAddress::LocalHost, quint16(url.port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /auth/confirmed HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, 5000));
    }
    QTest::qWait(300);
    const QList<QByteArray> lines = server.readAllStandardError().split('\n');
    const qsizetype told = std::count_if(lines.begin(), lines.end(),
                                         [](const QByteArray& line) { return line.contains("connection"); });
    server.terminate();
    server.waitForFinished(5000);
    QVERIFY2(told >= 1 && told <= 2, qPrintable(QString::number(told) + QStringLiteral(" lines")));
}

// Strangers open connection after connection, each with a request, while
// the keyless share has room for two: the connections that make way for the
// newcomers are answered no faster than the strangers' requests are served,
// and the rest end unanswered.
void TestKeyless::refusalsTakeTheStrangersTurns()
{
    constexpr int perSecond = 2;
    TestServer server{{QStringLiteral("--max-keyless-connections"), QStringLiteral("2"),
                       QStringLiteral("--keyless-requests-per-second"), QString::number(perSecond)}};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QElapsedTimer elapsed;
    elapsed.start();
    std::list<QTcpSocket> strangers;
    for (int i = 0; i < 100; ++i) {
        QTcpSocket& socket = strangers.emplace_back();
        socket.connectToHost(QHostAddress::LocalHost, portOf(server));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /auth/confirmed HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(socket.waitForBytesWritten(5000));
    }
    // Each has had its answer or its end.
    const auto ended = [&] {
        return std::count_if(strangers.begin(), strangers.end(), [](const QTcpSocket& socket) {
            return socket.bytesAvailable() > 0 || socket.state() != QAbstractSocket::ConnectedState;
        });
    };
    QVERIFY(QTest::qWaitFor([&] { return ended() >= qsizetype(strangers.size()) - 3; }, 20000));
    const qint64 seconds = elapsed.elapsed() / 1000 + 1;
    const qsizetype answered = std::count_if(
        strangers.begin(), strangers.end(), [](QTcpSocket& socket) { return socket.peek(9) == "HTTP/1.1 "; });
    // As many at once as a second's turns, then a second's turns each second.
    QVERIFY2(answered <= perSecond * (seconds + 1) + 2,
             qPrintable(QStringLiteral("%1 answers in %2 s").arg(answered).arg(seconds)));

    // The application is served meanwhile.
    HttpTestClient client(server);
    QVERIFY(!client.signUp(QStringLiteral("served@example.com")).token.isEmpty());
}

VORNELO_TEST_GUILESS_MAIN(TestKeyless)
#include "tst_keyless.moc"
