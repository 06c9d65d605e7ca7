/*
 * Runs a feed on a loopback port and watches from the client side which WebSocket connections the
 * server ends, and with which close code. Each test shortens one field of RealtimeLimits, opens
 * two clients that behave differently, and waits on their disconnected signals, so the client that
 * stays open is the control for the one that is closed. The heartbeat timers and the signals are
 * delivered only while a wait runs the event loop, so no step may block the thread in another way.
 */
#include "PhoenixTestClient.h"
#include "core/Database.h"
#include "core/HttpServer.h"
#include "core/Jwt.h"
#include "core/ServerContext.h"
#include "realtime/RealtimeFeed.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// A feed with short time limits, in process: a socket that keeps sending
// heartbeats stays open, a silent one is closed; a socket that joins no
// channel of a signed-in user is closed after its grace, heartbeats or not.
class TestRealtimeIdle : public QObject
{
    Q_OBJECT

private slots:
    void silentSocketIsClosed();
    void socketWithoutAUserChannelIsClosed();
};

void TestRealtimeIdle::silentSocketIsClosed()
{
    QTemporaryDir folder;
    Database db(folder.filePath(QStringLiteral("server.db")));
    ServerContext context(ServerOptions{}, db);
    HttpServer http;
    RealtimeLimits limits;
    // Only the idle limit is shortened. Neither client joins a channel, so the default joinGrace
    // has to outlast this second, or beating would be closed too.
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
    // A QSignalSpy records only what is emitted after it is built, so both have to exist before
    // the first wait.
    QSignalSpy silentClosed(&silent.socket(), &QWebSocket::disconnected);
    QSignalSpy beatingClosed(&beating.socket(), &QWebSocket::disconnected);

    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, &beating,
            [&beating] { beating.send(QStringLiteral("phoenix"), QStringLiteral("heartbeat")); });
    // About ten beats fit into one idle timeout, so a late timer tick does not make this client
    // look silent.
    heartbeat.start(100);

    QVERIFY(silentClosed.wait(10000));
    QCOMPARE(silent.socket().closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
    QCOMPARE(beatingClosed.count(), 0);
    // A reply to ref 1 shows that the heartbeats were answered, not merely that the socket stayed
    // open.
    QVERIFY(beating.takeReply(QStringLiteral("1")));
}

void TestRealtimeIdle::socketWithoutAUserChannelIsClosed()
{
    QTemporaryDir folder;
    Database db(folder.filePath(QStringLiteral("server.db")));
    ServerContext context(ServerOptions{}, db);
    HttpServer http;
    RealtimeLimits limits;
    limits.joinGrace = std::chrono::milliseconds(500);
    RealtimeFeed feed(context, limits);
    feed.attachTo(http);
    const quint16 port = http.listenOnLoopback(0);
    QVERIFY(port != 0);
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0")
                       .arg(port)
                       .arg(QString::fromLatin1(context.anonKey())));
    // The token expires an hour from now, so its expiry cannot be what ends the user's channel
    // during the test.
    const QByteArray userToken =
        Jwt::sign({{QStringLiteral("sub"), QStringLiteral("7b0c9a52-5d0e-4c43-9d2e-2f1f3c1d4e5a")},
                   {QStringLiteral("role"), QStringLiteral("authenticated")},
                   {QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() + 3600}},
                  context.jwtSecret());

    PhoenixTestClient anonymous; // joins with the anon key alone, and beats
    PhoenixTestClient user;      // joins with a user's access token
    QVERIFY2(anonymous.open(url), qPrintable(anonymous.errorString()));
    QVERIFY2(user.open(url), qPrintable(user.errorString()));
    QSignalSpy anonymousClosed(&anonymous.socket(), &QWebSocket::disconnected);
    QSignalSpy userClosed(&user.socket(), &QWebSocket::disconnected);
    // Both joins must succeed: the anonymous socket is then closed for having no user behind its
    // channel, not for a failed join.
    QVERIFY(anonymous.join(QStringLiteral("realtime:public"), {}));
    QVERIFY(user.join(QStringLiteral("realtime:mine"),
                      {{QStringLiteral("access_token"), QString::fromLatin1(userToken)}}));
    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, &anonymous,
            [&anonymous] { anonymous.send(QStringLiteral("phoenix"), QStringLiteral("heartbeat")); });
    heartbeat.start(100);

    QVERIFY(anonymousClosed.wait(5000));
    QCOMPARE(anonymous.socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    // wait() returns false when the time runs out without a signal, which is the wanted outcome
    // here.
    QVERIFY(!userClosed.wait(1000)); // twice the grace after the other was closed

    // Leaving its one channel of a user starts the grace again.
    user.send(QStringLiteral("realtime:mine"), QStringLiteral("phx_leave"));
    QVERIFY(userClosed.wait(5000));
}

VORNELO_TEST_GUILESS_MAIN(TestRealtimeIdle)
#include "tst_realtimeidle.moc"
