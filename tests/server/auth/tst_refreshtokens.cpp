#include "AuthTestClient.h"
#include "support/ServerDataFile.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// What the server keeps of rotated refresh tokens: enough to recognise a
// reuse for a while, never an unbounded trail. A token used moments ago may
// come again (its answer was lost) and answers as its use did; later its
// reuse ends the session.
class RefreshTokensTest : public QObject
{
    Q_OBJECT

private slots:
    void usedTokensAreBoundedAndForgotten();
    void usedTokenPresentedAgain_data();
    void usedTokenPresentedAgain();
    void reuseIntervalAfterTheClockWasSet_data();
    void reuseIntervalAfterTheClockWasSet();
    void hostedBackendAllowsTheSameReuse();
};

namespace {

QString refreshTokenOf(const HttpReply& reply)
{
    return reply.json().value(u"refresh_token"_s).toString();
}

qint64 refreshTokensKeptOf(const TestServer& server, const QString& sessionId)
{
    return ServerDataFile(server.dataFile())
        .count(u"SELECT count(*) FROM auth_refresh_tokens WHERE session_id = ?1"_s, sessionId);
}

} // namespace

void RefreshTokensTest::usedTokensAreBoundedAndForgotten()
{
    TestServer server({u"--used-refresh-token-seconds"_s, u"1"_s, u"--used-refresh-tokens-per-session"_s,
                       u"3"_s, u"--refresh-token-reuse-seconds"_s, u"0"_s});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    AuthTestClient client(server);
    const HttpReply signUp = client.signUp(u"rotating@example.test"_s, u"rotate-pass"_s);
    QCOMPARE(signUp.status, 200);
    const QString sessionId =
        tokenClaims(signUp.json().value(u"access_token"_s).toString()).value(u"session_id"_s).toString();
    const HttpReply idle = client.signIn(u"rotating@example.test"_s, u"rotate-pass"_s);
    const QString idleSessionId =
        tokenClaims(idle.json().value(u"access_token"_s).toString()).value(u"session_id"_s).toString();
    QCOMPARE(client.refresh(refreshTokenOf(idle)).status, 200);

    // Three rotations use three tokens; a fourth waits until the oldest is forgotten.
    const QString first = refreshTokenOf(signUp);
    QString current = first;
    for (int rotation = 0; rotation < 3; ++rotation) {
        const HttpReply rotated = client.refresh(current);
        QCOMPARE(rotated.status, 200);
        current = refreshTokenOf(rotated);
    }
    const HttpReply refused = client.refresh(current);
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.errorCode(), u"over_request_rate_limit"_s);
    QCOMPARE(refreshTokensKeptOf(server, sessionId), 4);

    // Once the used tokens are past keeping, they are gone, the idle
    // session's too, and the refused token still works.
    QTest::qWait(1500);
    const HttpReply later = client.refresh(current);
    QCOMPARE(later.status, 200);
    QCOMPARE(refreshTokensKeptOf(server, sessionId), 2);
    QCOMPARE(refreshTokensKeptOf(server, idleSessionId), 1);

    // A forgotten token is unknown and ends nothing; a token used within the
    // keeping time still ends its session when it comes back.
    QCOMPARE(client.refresh(first).errorCode(), u"refresh_token_not_found"_s);
    const QString newest = refreshTokenOf(later);
    QCOMPARE(client.refresh(current).errorCode(), u"refresh_token_already_used"_s);
    QCOMPARE(client.refresh(newest).errorCode(), u"refresh_token_not_found"_s);
}

void RefreshTokensTest::usedTokenPresentedAgain_data()
{
    QTest::addColumn<bool>("successorUsed");
    QTest::addColumn<int>("laterMs"); // how long after its use the token comes again
    QTest::addColumn<bool>("answered");

    QTest::newRow("at once") << false << 0 << true;
    QTest::newRow("within the interval") << false << 400 << true;
    QTest::newRow("after the interval") << false << 1500 << false;
    QTest::newRow("its successor used too") << true << 0 << false;
}

void RefreshTokensTest::usedTokenPresentedAgain()
{
    QFETCH(bool, successorUsed);
    QFETCH(int, laterMs);
    QFETCH(bool, answered);
    TestServer server({u"--refresh-token-reuse-seconds"_s, u"1"_s});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    AuthTestClient client(server);
    const HttpReply signUp = client.signUp(u"again@example.test"_s, u"again-pass"_s);
    QCOMPARE(signUp.status, 200);
    const QString sessionId =
        tokenClaims(signUp.json().value(u"access_token"_s).toString()).value(u"session_id"_s).toString();
    const QString used = refreshTokenOf(signUp);
    const HttpReply rotated = client.refresh(used);
    QCOMPARE(rotated.status, 200);
    const QString successor = refreshTokenOf(rotated);
    QString newest = successor;
    if (successorUsed)
        newest = refreshTokenOf(client.refresh(successor));
    QTest::qWait(laterMs);

    const HttpReply again = client.refresh(used);
    if (!answered) {
        QCOMPARE(again.status, 400);
        QCOMPARE(again.errorCode(), u"refresh_token_already_used"_s);
        // Taken for a stolen token: the whole session ended.
        QCOMPARE(client.refresh(newest).errorCode(), u"refresh_token_not_found"_s);
        return;
    }
    // The same successor, with a fresh access token of the same session.
    QCOMPARE(again.status, 200);
    QCOMPARE(refreshTokenOf(again), successor);
    const QString access = again.json().value(u"access_token"_s).toString();
    QCOMPARE(tokenClaims(access).value(u"session_id"_s).toString(), sessionId);
    QCOMPARE(client.get(u"user"_s, access.toLatin1()).status, 200);
    // The successor rotates as usual, and after it the used token is a reuse.
    const HttpReply next = client.refresh(successor);
    QCOMPARE(next.status, 200);
    QCOMPARE(client.refresh(used).errorCode(), u"refresh_token_already_used"_s);
}

void RefreshTokensTest::reuseIntervalAfterTheClockWasSet_data()
{
    QTest::addColumn<int>("setBackSeconds"); // the system's time, set back after the use
    QTest::addColumn<bool>("serverStartedAgain");
    QTest::addColumn<int>("reuseSeconds");
    QTest::addColumn<int>("laterMs");
    QTest::addColumn<bool>("answered");

    QTest::newRow("set back an hour") << 3600 << false << 1 << 1500 << false;
    QTest::newRow("set back an hour, the server started again") << 3600 << true << 30 << 0 << false;
    QTest::newRow("the server started again within the interval") << 0 << true << 30 << 0 << true;
}

// The reuse interval is time that passed, whatever the system's time says:
// set back an hour, it kept a used token good for that hour. A server
// started again goes by the stored moment of the use, up to its own start.
void RefreshTokensTest::reuseIntervalAfterTheClockWasSet()
{
    QFETCH(int, setBackSeconds);
    QFETCH(bool, serverStartedAgain);
    QFETCH(int, reuseSeconds);
    QFETCH(int, laterMs);
    QFETCH(bool, answered);
    TestServer server({u"--refresh-token-reuse-seconds"_s, QString::number(reuseSeconds)});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    AuthTestClient client(server);
    const HttpReply signUp = client.signUp(u"clock@example.test"_s, u"clock-pass"_s);
    QCOMPARE(signUp.status, 200);
    const QString used = refreshTokenOf(signUp);
    const HttpReply rotated = client.refresh(used);
    QCOMPARE(rotated.status, 200);
    if (serverStartedAgain)
        server.stop();
    // The clock set back makes the stored moment of the use lie that far ahead.
    if (setBackSeconds > 0) {
        const QString ahead = QDateTime::currentDateTimeUtc()
                                  .addSecs(setBackSeconds)
                                  .toString(u"yyyy-MM-ddTHH:mm:ss.zzz'000+00:00'"_s);
        QVERIFY(ServerDataFile(server.dataFile())
                    .write(u"UPDATE auth_refresh_tokens SET updated_at = ?1 WHERE revoked = 1"_s, ahead));
    }
    if (serverStartedAgain)
        QVERIFY2(server.restart(), qPrintable(server.errorString()));
    QTest::qWait(laterMs);

    const HttpReply again = client.refresh(used);
    QCOMPARE(again.status, answered ? 200 : 400);
    if (answered)
        QCOMPARE(refreshTokenOf(again), refreshTokenOf(rotated));
    else
        QCOMPARE(again.errorCode(), u"refresh_token_already_used"_s);
}

// The hosted backend's auth service is configured in supabase/config.toml:
// it rotates refresh tokens and lets a used one come again for as long as
// vornelo-server does by default.
void RefreshTokensTest::hostedBackendAllowsTheSameReuse()
{
    QFile config(qEnvironmentVariable("VORNELO_SOURCE_DIR") + u"/supabase/config.toml"_s);
    QVERIFY2(config.open(QIODevice::ReadOnly), qPrintable(config.fileName()));
    QHash<QString, QString> auth;
    QString section;
    for (const QString& line : QString::fromUtf8(config.readAll()).split(u'\n')) {
        const QString text = line.section(u'#', 0, 0).trimmed();
        if (text.startsWith(u'['))
            section = text;
        else if (section == u"[auth]"_s && text.contains(u'='))
            auth.insert(text.section(u'=', 0, 0).trimmed(), text.section(u'=', 1).trimmed());
    }
    QCOMPARE(auth.value(u"enable_refresh_token_rotation"_s), u"true"_s);

    QProcess help;
    help.start(qEnvironmentVariable("VORNELO_SERVER"), {u"--help"_s});
    QVERIFY(help.waitForFinished(10000));
    const QString options = QString::fromUtf8(help.readAllStandardOutput() + help.readAllStandardError());
    const QRegularExpressionMatch reuse =
        QRegularExpression(u"--refresh-token-reuse-seconds.*?\\(default (\\d+)\\)"_s,
                           QRegularExpression::DotMatchesEverythingOption)
            .match(options.simplified());
    QVERIFY2(reuse.hasMatch(), qPrintable(options));
    QCOMPARE(auth.value(u"refresh_token_reuse_interval"_s), reuse.captured(1));
}

VORNELO_TEST_GUILESS_MAIN(RefreshTokensTest)
#include "tst_refreshtokens.moc"
