#include "AuthTestClient.h"
#include "support/ServerDataFile.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What the server keeps of rotated refresh tokens: enough to recognise a
// reuse for a while, never an unbounded trail.
class RefreshTokensTest : public QObject
{
    Q_OBJECT

private slots:
    void usedTokensAreBoundedAndForgotten();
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
    TestServer server(
        {u"--used-refresh-token-seconds"_s, u"1"_s, u"--used-refresh-tokens-per-session"_s, u"3"_s});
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

VORNELO_TEST_GUILESS_MAIN(RefreshTokensTest)
#include "tst_refreshtokens.moc"
