#include "PhoenixTestClient.h"
#include "core/Database.h"
#include "core/HttpServer.h"
#include "core/ServerContext.h"
#include "realtime/RealtimeFeed.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// A feed with a short idle time-out, in process: a socket that keeps sending
// heartbeats stays open, a silent one is closed.
class TestRealtimeIdle : public QObject
{
    Q_OBJECT

private slots:
    void silentSocketIsClosed();
};

void TestRealtimeIdle::silentSocketIsClosed()
{
    QTemporaryDir folder;
    Database db(folder.filePath(QStringLiteral("server.db")));
    ServerContext context(ServerOptions{}, db);
    HttpServer http;
    RealtimeLimits limits;
    limits.idleTimeout = std::chrono::milliseconds(1000);
    RealtimeFeed feed(context, limits);
    feed.attachTo(http);
    const quint16 port = http.listenOnLoopback(0);
    QVERIFY(port != 0);
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0")
                       .arg(port)
                       .arg(QString::fromLatin1(context.anonKey())));

    PhoenixTestClient silent;
    PhoenixTestClient beating;
    QVERIFY2(silent.open(url), qPrintable(silent.errorString()));
    QVERIFY2(beating.open(url), qPrintable(beating.errorString()));
    QSignalSpy silentClosed(&silent.socket(), &QWebSocket::disconnected);
    QSignalSpy beatingClosed(&beating.socket(), &QWebSocket::disconnected);

    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, &beating,
            [&beating] { beating.send(QStringLiteral("phoenix"), QStringLiteral("heartbeat")); });
    heartbeat.start(100);

    QVERIFY(silentClosed.wait(10000));
    QCOMPARE(silent.socket().closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
    QCOMPARE(beatingClosed.count(), 0);
    QVERIFY(beating.takeReply(QStringLiteral("1")));
}

QTEST_GUILESS_MAIN(TestRealtimeIdle)
#include "tst_realtimeidle.moc"
