#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <list>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Given to the server as its provider key, expected in the forwarded x-api-key header, and
// searched for in error bodies, where it must not appear.
const QString upstreamKey = u"sk-test-upstream-key"_s;

// Holds only members that the relay passes on, so the same object serves as the request sent and,
// with the model's name adjusted, as the body expected upstream. The day allowance cases count on
// its max_tokens of 256.
QJsonObject messagesBody(const QString& model)
{
    return {{u"model"_s, model},
            {u"max_tokens"_s, 256},
            {u"system"_s, u"Answer briefly."_s},
            {u"messages"_s, QJsonArray{QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, u"Hello"_s}}}},
            {u"output_config"_s, QJsonObject{{u"effort"_s, u"low"_s}}}};
}

} // namespace

// A Messages API that answers every request with one canned answer and
// keeps what it was sent.
class CannedUpstream : public QObject
{
    Q_OBJECT

public:
    struct Received
    {
        QByteArray head;
        QByteArray body;

        // Looks a header up by name, ignoring case; the first match wins. Splitting at the line
        // feed leaves a carriage return on each line, which trimmed() takes off. A request line
        // such as "POST /v1/messages HTTP/1.1" has no colon and is passed over. An absent header
        // and an empty one both give an empty result.
        QByteArray header(const QByteArray& name) const
        {
            for (const QByteArray& line : head.split('\n')) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                    return line.mid(colon + 1).trimmed();
                }
            }
            return {};
        }
    };

    CannedUpstream()
    {
        // No port is given, so the system picks a free one; url() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                // Deleted later, not at once, because the socket is still emitting the signal.
                // This is why held sockets are kept as QPointer.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url() const { return u"http://127.0.0.1:%1/v1/messages"_s.arg(m_server.serverPort()); }
    void answerWith(const QByteArray& response) { m_response = response; }
    // Requests wait unanswered until release().
    void hold() { m_holding = true; }
    // Answers the held requests with the response set at this moment, and ends the holding, so
    // requests that complete later are answered at once.
    void release()
    {
        m_holding = false;
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_held)) {
            // Null when the relay hung up while its request was held and the socket has been
            // deleted since.
            if (socket) {
                socket->write(m_response);
                socket->disconnectFromHost();
            }
        }
        m_held.clear();
    }
    const QList<Received>& received() const { return m_received; }

private:
    // Runs for each piece that arrives and acts only once the request is whole. With a
    // Content-Length of 300 and 100 body bytes so far it returns and keeps the buffer for the next
    // piece. A request without that header counts as having no body.
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        // Copies out of the buffer, since the reference to it dies when the entry is removed
        // below. The 4 skips the blank line that ends the head.
        Received request{buffer.left(headEnd), buffer.mid(headEnd + 4)};
        if (request.body.size() < request.header("Content-Length").toInt()) {
            return;
        }
        // Recorded before the holding check, so received() counts requests that still wait for
        // their answer.
        m_received.append(request);
        m_buffers.remove(socket);
        if (m_holding) {
            m_held.append(socket);
            return;
        }
        socket->write(m_response);
        // Closes only after the written answer has gone out, so the relay sees the whole response
        // and then the end.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // Bytes of requests not yet whole, by connection.
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QByteArray m_response;
    // Grows over all tests of the run.
    QList<Received> m_received;
    bool m_holding = false;
    QList<QPointer<QTcpSocket>> m_held;
};

class AiRelayTest : public QObject
{
    Q_OBJECT

private slots:
    void withoutUpstreamTheServiceIsUnavailable();
    void refusalsBeforeForwarding_data();
    void refusalsBeforeForwarding();
    void forwardsWithTheServiceKey();
    void upstreamAnswersComeBack_data();
    void upstreamAnswersComeBack();
    void unknownMembersAreNotForwarded();
    void aUserRunsAFewCallsAtOnce();
    void theDayAllowanceIsKept_data();
    void theDayAllowanceIsKept();

private:
    // The client is built from the server and declared after it, so it is destroyed first.
    struct Running
    {
        std::unique_ptr<TestServer> server;
        std::unique_ptr<HttpTestClient> client;
        TestUser user;
    };
    Running start(const QStringList& arguments);
    Running startWithUpstream();

    CannedUpstream m_upstream;
};

// If the server does not start, the result has a null client and an empty token. Callers must
// therefore check the token before they use the client.
AiRelayTest::Running AiRelayTest::start(const QStringList& arguments)
{
    Running running;
    running.server = std::make_unique<TestServer>(arguments);
    if (!running.server->start()) {
        qWarning() << running.server->errorString();
        return running;
    }
    running.client = std::make_unique<HttpTestClient>(*running.server);
    running.user = running.client->signUp(u"writer@example.test"_s);
    return running;
}

AiRelayTest::Running AiRelayTest::startWithUpstream()
{
    return start({u"--ai-upstream"_s, m_upstream.url(), u"--ai-key"_s, upstreamKey});
}

void AiRelayTest::withoutUpstreamTheServiceIsUnavailable()
{
    const Running running = start({});
    // Ends the test here when start() failed; the null client would otherwise be used on the next
    // line.
    QVERIFY(!running.user.token.isEmpty());

    const HttpReply reply = running.client->sendJson("POST", "functions/v1/vornelo-ai", running.user.bearer(),
                                                     messagesBody(u"sonnet"_s));
    QCOMPARE(reply.status, 503);
    // Its own code: no wait makes this server answer otherwise.
    QCOMPARE(reply.json().value(u"code"_s).toString(), u"not_configured"_s);
}

void AiRelayTest::refusalsBeforeForwarding_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // A body that is valid in itself, so the missing token is the only ground for the 401.
    const QByteArray valid = QJsonDocument(messagesBody(u"sonnet"_s)).toJson(QJsonDocument::Compact);
    QTest::newRow("no access token") << valid << false << 401 << u"unauthorized"_s;
    QTest::newRow("no model") << QByteArray(
                                     R"({"max_tokens":10,"messages":[{"role":"user","content":"Hi"}]})")
                              << true << 400 << u"bad_request"_s;
    QTest::newRow("no messages") << QByteArray(R"({"model":"sonnet","max_tokens":10,"messages":[]})") << true
                                 << 400 << u"bad_request"_s;
    QTest::newRow("max_tokens as text")
        << QByteArray(R"({"model":"sonnet","max_tokens":"10","messages":[{"role":"user","content":"Hi"}]})")
        << true << 400 << u"bad_request"_s;
    QTest::newRow("not JSON") << QByteArray("Hello") << true << 400 << u"bad_request"_s;
    QTest::newRow("a model the application does not offer")
        << QByteArray(
               R"({"model":"claude-expensive-9","max_tokens":10,"messages":[{"role":"user","content":"Hi"}]})")
        << true << 400 << u"bad_request"_s;
    // One above 16384, the value that unknownMembersAreNotForwarded() gets through.
    QTest::newRow("max_tokens over the cap")
        << QByteArray(R"({"model":"haiku","max_tokens":16385,"messages":[{"role":"user","content":"Hi"}]})")
        << true << 400 << u"bad_request"_s;
}

void AiRelayTest::refusalsBeforeForwarding()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, signedIn);
    QFETCH(int, status);
    QFETCH(QString, code);

    const Running running = startWithUpstream();
    QVERIFY(!running.user.token.isEmpty());
    const qsizetype forwardedBefore = m_upstream.received().size();
    HttpTestClient::Options options;
    options.bearer = signedIn ? running.user.bearer() : QByteArray();
    options.headers = {{"Content-Type", "application/json"}};
    const HttpReply reply = running.client->send("POST", "functions/v1/vornelo-ai", body, options);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().value(u"code"_s).toString(), code);
    // The refusal came from the server itself: nothing reached the provider.
    QCOMPARE(m_upstream.received().size(), forwardedBefore);
}

void AiRelayTest::forwardsWithTheServiceKey()
{
    const QByteArray answer =
        R"({"id":"msg_1","type":"message","role":"assistant","content":[{"type":"text","text":"Hi there"}],)"
        R"("stop_reason":"end_turn"})";
    m_upstream.answerWith("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
    const Running running = startWithUpstream();
    QVERIFY(!running.user.token.isEmpty());

    const HttpReply reply = running.client->sendJson("POST", "functions/v1/vornelo-ai", running.user.bearer(),
                                                     messagesBody(u"sonnet"_s));
    QCOMPARE(reply.status, 200);
    // The provider's body comes back byte for byte, not parsed and written anew.
    QCOMPARE(reply.body, answer);

    QVERIFY(!m_upstream.received().isEmpty());
    const CannedUpstream::Received& forwarded = m_upstream.received().last();
    QVERIFY(forwarded.head.startsWith("POST /v1/messages "));
    QCOMPARE(forwarded.header("x-api-key"), upstreamKey.toLatin1());
    QCOMPARE(forwarded.header("anthropic-version"), QByteArray("2023-06-01"));
    // The user's access token is for this server and must not travel on to the provider.
    QVERIFY(forwarded.header("Authorization").isEmpty());
    QJsonObject expected = messagesBody(u"sonnet"_s);
    // The short name is replaced by the provider's full model name; the other members arrive
    // unchanged. Comparing parsed objects leaves member order and spacing out of it.
    expected.insert(u"model"_s, u"claude-sonnet-5-5"_s);
    QCOMPARE(QJsonDocument::fromJson(forwarded.body).object(), expected);
}

void AiRelayTest::upstreamAnswersComeBack_data()
{
    QTest::addColumn<QByteArray>("upstreamAnswer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // empty: the service's own error body
    QTest::addColumn<QByteArray>("retryAfter");

    const QByteArray overloaded =
        R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})";
    QTest::newRow("model error passes unchanged")
        << "HTTP/1.1 529 Overloaded\r\nContent-Type: application/json\r\nRetry-After: "
           "125\r\nContent-Length: " +
               QByteArray::number(overloaded.size()) + "\r\n\r\n" + overloaded
        << 529 << overloaded << QByteArray("125");
    const QByteArray badKey =
        R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})";
    // A 401 from the provider concerns the service's key. Passed on, it would look like the 401 a
    // caller without an access token gets, so 502 is expected.
    QTest::newRow("the service's key refused")
        << "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(badKey.size()) + "\r\n\r\n" + badKey
        << 502 << QByteArray() << QByteArray();
    QTest::newRow("upstream hangs up") << QByteArray() << 502 << QByteArray() << QByteArray();
    const QByteArray answer =
        R"({"id":"msg_5","type":"message","content":[{"type":"text","text":"A long answer that stops here)";
    // Promises 4000 bytes more than are sent before the close. To answer 502, the relay cannot
    // pass on the 200 before it has the whole body.
    QTest::newRow("answer cut mid-body")
        << "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(answer.size() + 4000) + "\r\n\r\n" + answer
        << 502 << QByteArray() << QByteArray();
}

void AiRelayTest::upstreamAnswersComeBack()
{
    QFETCH(QByteArray, upstreamAnswer);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, retryAfter);

    m_upstream.answerWith(upstreamAnswer);
    const Running running = startWithUpstream();
    QVERIFY(!running.user.token.isEmpty());

    const HttpReply reply = running.client->sendJson("POST", "functions/v1/vornelo-ai", running.user.bearer(),
                                                     messagesBody(u"opus"_s));
    QCOMPARE(reply.status, status);
    // An empty column stands for the relay's own error: its code is checked, and that the provider
    // key is not in the text.
    if (body.isEmpty()) {
        QCOMPARE(reply.json().value(u"code"_s).toString(), u"server"_s);
        QVERIFY(!reply.body.contains(upstreamKey.toLatin1()));
    } else {
        QCOMPARE(reply.body, body);
    }
    // Rows with an empty value require that the relay adds no Retry-After of its own.
    QCOMPARE(reply.header("Retry-After"), retryAfter);
}

void AiRelayTest::unknownMembersAreNotForwarded()
{
    const QByteArray answer = R"({"id":"msg_2","type":"message","content":[]})";
    m_upstream.answerWith("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
    const Running running = startWithUpstream();
    QVERIFY(!running.user.token.isEmpty());

    QJsonObject sent = messagesBody(u"claude-haiku-4-5"_s);
    // The highest value accepted: one more is refused as over the cap.
    sent.insert(u"max_tokens"_s, 16384);
    sent.insert(u"stream"_s, true);
    sent.insert(u"tools"_s, QJsonArray{QJsonObject{{u"name"_s, u"fetch"_s}}});
    const HttpReply reply =
        running.client->sendJson("POST", "functions/v1/vornelo-ai", running.user.bearer(), sent);
    QCOMPARE(reply.status, 200);
    // Built afresh without stream and tools, so the comparison fails if either is forwarded. The
    // full model name goes through as given.
    QJsonObject expected = messagesBody(u"claude-haiku-4-5"_s);
    expected.insert(u"max_tokens"_s, 16384);
    QCOMPARE(QJsonDocument::fromJson(m_upstream.received().last().body).object(), expected);
}

void AiRelayTest::aUserRunsAFewCallsAtOnce()
{
    const QByteArray answer = R"({"id":"msg_3","type":"message","content":[]})";
    m_upstream.answerWith("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
    const Running running = startWithUpstream();
    QVERIFY(!running.user.token.isEmpty());
    m_upstream.hold();
    const qsizetype forwardedBefore = m_upstream.received().size();

    // Four calls wait for the provider, each on a connection of its own.
    const QByteArray body = QJsonDocument(messagesBody(u"haiku"_s)).toJson(QJsonDocument::Compact);
    // Written to plain sockets because the test client returns only with a reply, and these calls
    // get none until release(). "Connection: close" makes the server end each connection after its
    // answer, which the loop below waits for.
    const QByteArray request = "POST /functions/v1/vornelo-ai HTTP/1.1\r\nHost: x\r\napikey: " +
                               running.server->anonKey().toLatin1() + "\r\nAuthorization: Bearer " +
                               running.user.token.toLatin1() +
                               "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    // Sockets can be neither copied nor moved; a list builds them in place and leaves them there
    // as it grows.
    std::list<QTcpSocket> waiting;
    for (int call = 0; call < 4; ++call) {
        QTcpSocket& socket = waiting.emplace_back();
        socket.connectToHost(QHostAddress::LocalHost, quint16(running.server->url().port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request);
    }
    // All four must have reached the provider before the fifth call is made, or that one could
    // take a free place instead of being refused.
    QTRY_COMPARE(m_upstream.received().size(), forwardedBefore + 4);

    const HttpReply refused = running.client->sendJson("POST", "functions/v1/vornelo-ai",
                                                       running.user.bearer(), messagesBody(u"haiku"_s));
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.json().value(u"code"_s).toString(), u"too_many_requests"_s);
    QCOMPARE(m_upstream.received().size(), forwardedBefore + 4);

    m_upstream.release();
    for (QTcpSocket& socket : waiting) {
        // Once the connection has ended the whole answer has arrived, and it can still be read
        // from the closed socket.
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(socket.readAll().startsWith("HTTP/1.1 200 "));
    }
    // Finished calls give their places back, so the same user is served again.
    const HttpReply after = running.client->sendJson("POST", "functions/v1/vornelo-ai", running.user.bearer(),
                                                     messagesBody(u"haiku"_s));
    QCOMPARE(after.status, 200);
}

void AiRelayTest::theDayAllowanceIsKept_data()
{
    QTest::addColumn<QStringList>("allowance");
    QTest::addColumn<int>("callsLetThrough");

    // Each call asks for 256 tokens.
    QTest::newRow("calls") << QStringList{u"--ai-requests-per-day"_s, u"3"_s} << 3;
    // Two calls ask for 512 tokens, within 600; a third would make it 768.
    QTest::newRow("tokens asked") << QStringList{u"--ai-tokens-per-day"_s, u"600"_s} << 2;
    // Zero allows no calls; it does not mean unlimited.
    QTest::newRow("nothing") << QStringList{u"--ai-requests-per-day"_s, u"0"_s} << 0;
}

void AiRelayTest::theDayAllowanceIsKept()
{
    QFETCH(QStringList, allowance);
    QFETCH(int, callsLetThrough);

    const QByteArray answer = R"({"id":"msg_4","type":"message","content":[]})";
    m_upstream.answerWith("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
    Running running = start(QStringList{u"--ai-upstream"_s, m_upstream.url()} + allowance);
    QVERIFY(!running.user.token.isEmpty());
    const qsizetype forwardedBefore = m_upstream.received().size();
    const QJsonObject body = messagesBody(u"opus"_s);

    // One after another, so the limit on calls at once plays no part.
    for (int call = 0; call < callsLetThrough; ++call) {
        const HttpReply reply =
            running.client->sendJson("POST", "functions/v1/vornelo-ai", running.user.bearer(), body);
        QCOMPARE(reply.status, 200);
    }
    // Takes the client as a parameter because it is used again after the restart. A failed check
    // returns from the lambda only; the test goes on but is still recorded as failed.
    const auto requireRefused = [&](HttpTestClient& client) {
        const HttpReply refused =
            client.sendJson("POST", "functions/v1/vornelo-ai", running.user.bearer(), body);
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.json().value(u"code"_s).toString(), u"quota"_s);
        const qint64 retryAfter = refused.header("Retry-After").toLongLong();
        // A missing or unreadable header converts to 0, which the lower bound catches. The upper
        // bound is one day, 86400 seconds.
        QVERIFY2(retryAfter >= 1 && retryAfter <= 24 * 3600, refused.header("Retry-After").constData());
        QCOMPARE(refused.json().value(u"retry_after"_s).toInteger(), retryAfter);
    };
    requireRefused(*running.client);
    QCOMPARE(m_upstream.received().size(), forwardedBefore + callsLetThrough);

    // The count is kept in the database: a restart does not renew it.
    running.server->stop();
    QVERIFY(running.server->start());
    HttpTestClient restarted(*running.server);
    // Presents the token issued before the restart, so the 429 also shows that the server still
    // knows the user.
    requireRefused(restarted);
    QCOMPARE(m_upstream.received().size(), forwardedBefore + callsLetThrough);

    // The allowance is each user's own.
    if (callsLetThrough > 0) {
        const TestUser other = restarted.signUp(u"other-writer@example.test"_s);
        const HttpReply reply = restarted.sendJson("POST", "functions/v1/vornelo-ai", other.bearer(), body);
        QCOMPARE(reply.status, 200);
    }
}

VORNELO_TEST_GUILESS_MAIN(AiRelayTest)
#include "tst_airelay.moc"
