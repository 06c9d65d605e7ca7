#include "PhoenixTestClient.h"
#include "support/HttpTestClient.h"
#include "support/SystemSocket.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include <cerrno>

namespace {

QJsonObject subscription(const QString& table, const QString& filter = {},
                         const QString& event = QStringLiteral("*"))
{
    QJsonObject entry{{QStringLiteral("event"), event},
                      {QStringLiteral("schema"), QStringLiteral("public")},
                      {QStringLiteral("table"), table}};
    if (!filter.isEmpty()) {
        entry.insert(QStringLiteral("filter"), filter);
    }
    return entry;
}

QJsonObject joinPayload(const QJsonArray& changes, const QString& token)
{
    return {{QStringLiteral("config"), QJsonObject{{QStringLiteral("postgres_changes"), changes}}},
            {QStringLiteral("access_token"), token}};
}

QString tokenOf(const TestUser& user)
{
    return user.token;
}

// The row as the server answers a write through the row interface; an empty
// object when the write failed.
QJsonObject insertRow(HttpTestClient& http, const QString& table, const QJsonObject& row,
                      const TestUser& user)
{
    const HttpReply reply = http.post(table, user, row);
    return reply.status == 201 ? reply.row() : QJsonObject();
}

QJsonObject updateRow(HttpTestClient& http, const QString& table, const QString& id, const QJsonObject& patch,
                      const TestUser& user)
{
    const HttpReply reply = http.patch(table + QStringLiteral("?id=eq.") + id, user, patch);
    return reply.status == 200 ? reply.row() : QJsonObject();
}

bool removeRow(HttpTestClient& http, const QString& table, const QString& id, const TestUser& user)
{
    return http.remove(table + QStringLiteral("?id=eq.") + id, user).status == 200;
}

QString status(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")).toString();
}

QJsonObject response(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("response")).toObject();
}

QJsonObject dataOf(const QJsonObject& message)
{
    return message.value(QStringLiteral("payload")).toObject().value(QStringLiteral("data")).toObject();
}

// A change pushed on the topic for the row with that id.
PhoenixTestClient::Match changeOf(const QString& topic, const QString& id)
{
    return [topic, id](const QJsonObject& message) {
        const QJsonObject data = dataOf(message);
        const QString rowId = data.value(QStringLiteral("record"))
                                  .toObject()
                                  .value(QStringLiteral("id"))
                                  .toString(data.value(QStringLiteral("old_record"))
                                                .toObject()
                                                .value(QStringLiteral("id"))
                                                .toString());
        return message.value(QStringLiteral("topic")) == topic &&
               message.value(QStringLiteral("event")) == QStringLiteral("postgres_changes") && rowId == id;
    };
}

PhoenixTestClient::Match systemError(const QString& topic)
{
    return [topic](const QJsonObject& message) {
        return message.value(QStringLiteral("topic")) == topic &&
               message.value(QStringLiteral("event")) == QStringLiteral("system") &&
               message.value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")) ==
                   QStringLiteral("error");
    };
}

bool mentions(const QList<QJsonObject>& messages, const QString& id)
{
    return std::any_of(messages.cbegin(), messages.cend(), [&id](const QJsonObject& message) {
        return QJsonDocument(message).toJson().contains(id.toUtf8());
    });
}

const QString tasksTopic = QStringLiteral("realtime:public:tasks");
const QString projectsTopic = QStringLiteral("realtime:public:projects");
const QString entriesTopic = QStringLiteral("realtime:public:time_entries");

} // namespace

// The realtime feed of a running server, driven over its websocket and its
// HTTP side: connecting, joining, heartbeats, delivery of row changes under
// the row rules and filters, token renewal and expiry.
class TestRealtimeFeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void connecting_data();
    void connecting();
    void plainHttpOnTheSamePort();

    void join_data();
    void join();
    void heartbeatLeaveAndUnjoinedTopics();
    void malformedFrameClosesTheSocket();
    void oversizedMessagesCloseTheSocket_data();
    void oversizedMessagesCloseTheSocket();
    void closeReachesAClientStillSending();
    void channelsPerSocketAreCapped();
    void largeMessageInOneFrameIsAnswered();
    void joinsAndSubscriptionsAreCapped();
    void channelBytesAreCapped();
    void clientThatDoesNotReadIsCutOff();
    void pingsOfAClientThatDoesNotReadAreBounded();
    void controlFramesPerSecondAreCapped_data();
    void controlFramesPerSecondAreCapped();

    void ownChangesAreDelivered();
    void rowsOfOthersAreNotDelivered();
    void teammateSeesSharedProjectTasks();
    void filtersAndEventsNarrowDelivery();
    void largeRowsArriveWithTheirShortValues();

    void tokenRenewal();
    void expiredTokenClosesTheChannel();

private:
    QUrl socketUrl(const TestServer& server, const QString& apiKey = {}, const QString& version = {}) const;
    std::unique_ptr<PhoenixTestClient> connectedClient() { return connectedClientOf(m_server); }
    std::unique_ptr<PhoenixTestClient> connectedClientOf(const TestServer& server);
    QJsonObject newProject(const TestUser& owner, const QString& teamId = {});
    QJsonObject newTask(const TestUser& author, const QString& projectId, const QString& title);

    TestServer m_server;
    std::unique_ptr<HttpTestClient> m_http;
    TestUser m_ada; // owns the team
    TestUser m_bob; // editor in Ada's team
    TestUser m_cy;  // in no team
    QString m_teamId;
};

void TestRealtimeFeed::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_http = std::make_unique<HttpTestClient>(m_server);
    m_ada = m_http->signUp(QStringLiteral("ada@example.com"));
    m_bob = m_http->signUp(QStringLiteral("bob@example.com"));
    m_cy = m_http->signUp(QStringLiteral("cy@example.com"));
    QVERIFY(!m_ada.token.isEmpty() && !m_bob.token.isEmpty() && !m_cy.token.isEmpty());

    const QJsonObject team = insertRow(
        *m_http, QStringLiteral("teams"),
        {{QStringLiteral("owner_id"), m_ada.id}, {QStringLiteral("name"), QStringLiteral("Studio")}}, m_ada);
    m_teamId = team.value(QStringLiteral("id")).toString();
    QVERIFY(!m_teamId.isEmpty());
    const HttpReply invited = m_http->rpc(QStringLiteral("invite_team_member_by_email"), m_ada,
                                          {{QStringLiteral("team_id_param"), m_teamId},
                                           {QStringLiteral("invitee_email"), m_bob.email},
                                           {QStringLiteral("member_role"), QStringLiteral("editor")}});
    QCOMPARE(invited.status, 200);
    QCOMPARE(m_http->acceptInvitation(m_teamId, m_bob).rows().size(), 1);
}

QUrl TestRealtimeFeed::socketUrl(const TestServer& server, const QString& apiKey,
                                 const QString& version) const
{
    QUrl url = server.url();
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QStringLiteral("/realtime/v1/websocket"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apikey"), apiKey.isNull() ? server.anonKey() : apiKey);
    query.addQueryItem(QStringLiteral("vsn"), version.isNull() ? QStringLiteral("1.0.0") : version);
    url.setQuery(query);
    return url;
}

std::unique_ptr<PhoenixTestClient> TestRealtimeFeed::connectedClientOf(const TestServer& server)
{
    auto client = std::make_unique<PhoenixTestClient>();
    if (!client->open(socketUrl(server))) {
        qWarning() << "cannot connect:" << client->errorString();
        return nullptr;
    }
    return client;
}

QJsonObject TestRealtimeFeed::newProject(const TestUser& owner, const QString& teamId)
{
    QJsonObject row{{QStringLiteral("user_id"), owner.id}, {QStringLiteral("name"), QStringLiteral("Site")}};
    if (!teamId.isEmpty()) {
        row.insert(QStringLiteral("team_id"), teamId);
    }
    return insertRow(*m_http, QStringLiteral("projects"), row, owner);
}

QJsonObject TestRealtimeFeed::newTask(const TestUser& author, const QString& projectId, const QString& title)
{
    return insertRow(*m_http, QStringLiteral("tasks"),
                     {{QStringLiteral("user_id"), author.id},
                      {QStringLiteral("project_id"), projectId},
                      {QStringLiteral("title"), title}},
                     author);
}

void TestRealtimeFeed::connecting_data()
{
    QTest::addColumn<QString>("apiKey"); // null: the anon key
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("refusal"); // empty: connects

    QTest::newRow("anon key") << QString() << QStringLiteral("1.0.0") << QString();
    QTest::newRow("no version") << QString() << QStringLiteral("") << QString();
    QTest::newRow("wrong key") << QStringLiteral("not-the-key") << QStringLiteral("1.0.0")
                               << QStringLiteral("403");
    QTest::newRow("empty key") << QStringLiteral("") << QStringLiteral("1.0.0") << QStringLiteral("403");
    QTest::newRow("array protocol") << QString() << QStringLiteral("2.0.0") << QStringLiteral("403");
}

void TestRealtimeFeed::connecting()
{
    QFETCH(QString, apiKey);
    QFETCH(QString, version);
    QFETCH(QString, refusal);

    QUrl url = socketUrl(m_server, apiKey, version);
    if (version.isEmpty()) {
        QUrlQuery query(url);
        query.removeQueryItem(QStringLiteral("vsn"));
        url.setQuery(query);
    }
    PhoenixTestClient client;
    const bool opened = client.open(url);
    QCOMPARE(opened, refusal.isEmpty());
    if (!opened) {
        QVERIFY2(client.errorString().contains(refusal), qPrintable(client.errorString()));
    }
}

void TestRealtimeFeed::plainHttpOnTheSamePort()
{
    // The row interface still answers on the port that carries the socket.
    const HttpReply rows = m_http->get(QStringLiteral("teams?select=id"), m_ada);
    QCOMPARE(rows.status, 200);
    QCOMPARE(rows.rows().size(), 1);

    // A request line that arrives in pieces still reaches the HTTP side.
    QTcpSocket raw;
    raw.connectToHost(m_server.url().host(), quint16(m_server.url().port()));
    QVERIFY(raw.waitForConnected(5000));
    raw.write("GET /no-such-pa");
    raw.flush();
    QTest::qWait(50); // the server sees the first piece alone
    raw.write("th HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QVERIFY(QTest::qWaitFor([&] { return raw.canReadLine(); }, 5000));
    QCOMPARE(raw.readLine().trimmed(), QByteArray("HTTP/1.1 404 Not Found"));

    // The socket's path without an upgrade is left to the HTTP side, which has no route for it.
    QTcpSocket plain;
    plain.connectToHost(m_server.url().host(), quint16(m_server.url().port()));
    QVERIFY(plain.waitForConnected(5000));
    plain.write("GET /realtime/v1/websocket?apikey=" + m_server.anonKey().toUtf8() +
                " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QVERIFY(QTest::qWaitFor([&] { return plain.canReadLine(); }, 5000));
    QCOMPARE(plain.readLine().trimmed(), QByteArray("HTTP/1.1 404 Not Found"));
}

void TestRealtimeFeed::join_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QJsonObject>("payload"); // "{token}" in the access token stands for Ada's
    QTest::addColumn<QString>("refusal");     // empty: joins

    const QString token = QStringLiteral("{token}");
    const auto changes = [&](const QJsonObject& entry) { return joinPayload(QJsonArray{entry}, token); };

    QTest::newRow("table") << tasksTopic << changes(subscription(QStringLiteral("tasks"))) << QString();
    QTest::newRow("filtered table") << entriesTopic
                                    << changes(subscription(QStringLiteral("time_entries"),
                                                            QStringLiteral("user_id=eq.x")))
                                    << QString();
    QTest::newRow("two tables") << QStringLiteral("realtime:any")
                                << joinPayload({subscription(QStringLiteral("tasks")),
                                                subscription(QStringLiteral("projects"), {},
                                                             QStringLiteral("DELETE"))},
                                               token)
                                << QString();
    QTest::newRow("no changes") << QStringLiteral("realtime:room")
                                << QJsonObject{{QStringLiteral("access_token"), token}} << QString();

    QTest::newRow("not a realtime topic")
        << QStringLiteral("public:tasks") << changes(subscription(QStringLiteral("tasks")))
        << QStringLiteral("unmatched topic");
    QTest::newRow("config not an object") << tasksTopic
                                          << QJsonObject{{QStringLiteral("config"), QStringLiteral("tasks")},
                                                         {QStringLiteral("access_token"), token}}
                                          << QStringLiteral("config");
    QTest::newRow("changes not a list")
        << tasksTopic
        << QJsonObject{{QStringLiteral("config"), QJsonObject{{QStringLiteral("postgres_changes"),
                                                               subscription(QStringLiteral("tasks"))}}},
                       {QStringLiteral("access_token"), token}}
        << QStringLiteral("postgres_changes");
    QTest::newRow("unknown table") << tasksTopic << changes(subscription(QStringLiteral("chores")))
                                   << QStringLiteral("\"chores\" does not exist");
    QTest::newRow("account table") << tasksTopic << changes(subscription(QStringLiteral("auth_users")))
                                   << QStringLiteral("does not exist");
    QTest::newRow("view") << tasksTopic << changes(subscription(QStringLiteral("unbilled_time_entries")))
                          << QStringLiteral("does not exist");
    QTest::newRow("unknown filter column")
        << tasksTopic << changes(subscription(QStringLiteral("tasks"), QStringLiteral("owner=eq.x")))
        << QStringLiteral("\"owner\"");
    QTest::newRow("bad event") << tasksTopic
                               << changes(subscription(QStringLiteral("tasks"), {}, QStringLiteral("UPSERT")))
                               << QStringLiteral("event");
    QTest::newRow("garbage token") << tasksTopic
                                   << joinPayload({subscription(QStringLiteral("tasks"))},
                                                  QStringLiteral("x.y"))
                                   << QStringLiteral("MalformedJWT");
    QTest::newRow("forged token") << tasksTopic
                                  << joinPayload({subscription(QStringLiteral("tasks"))},
                                                 QStringLiteral("{forged}"))
                                  << QStringLiteral("JwtSignatureError");
    QTest::newRow("token not text") << tasksTopic
                                    << QJsonObject{{QStringLiteral("config"), QJsonObject{}},
                                                   {QStringLiteral("access_token"), 42}}
                                    << QStringLiteral("access_token");
}

void TestRealtimeFeed::join()
{
    QFETCH(QString, topic);
    QFETCH(QJsonObject, payload);
    QFETCH(QString, refusal);

    QString token = payload.value(QStringLiteral("access_token")).toString();
    if (token == QStringLiteral("{token}")) {
        token = tokenOf(m_ada);
    } else if (token == QStringLiteral("{forged}")) {
        // Ada's claims under another signature.
        token = tokenOf(m_ada).section(QLatin1Char('.'), 0, 1) + QStringLiteral(".c2lnbmVkIGVsc2V3aGVyZQ");
    }
    if (payload.value(QStringLiteral("access_token")).isString()) {
        payload.insert(QStringLiteral("access_token"), token);
    }

    const auto client = connectedClient();
    QVERIFY(client);
    const auto reply = client->join(topic, payload);
    QVERIFY(reply);
    QCOMPARE(reply->value(QStringLiteral("topic")).toString(), topic);
    if (!refusal.isEmpty()) {
        QCOMPARE(status(*reply), QStringLiteral("error"));
        const QString reason = response(*reply).value(QStringLiteral("reason")).toString();
        QVERIFY2(reason.contains(refusal), qPrintable(reason));
        return;
    }
    QCOMPARE(status(*reply), QStringLiteral("ok"));
    // The reply lists the subscriptions as sent, each with its id.
    const QJsonArray sent = payload.value(QStringLiteral("config"))
                                .toObject()
                                .value(QStringLiteral("postgres_changes"))
                                .toArray();
    const QJsonArray answered = response(*reply).value(QStringLiteral("postgres_changes")).toArray();
    QCOMPARE(answered.size(), sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        QJsonObject withoutId = answered.at(i).toObject();
        QVERIFY(withoutId.take(QStringLiteral("id")).isDouble());
        QCOMPARE(withoutId, sent.at(i).toObject());
    }
    if (!sent.isEmpty()) {
        const auto subscribed = client->takeEvent(topic, QStringLiteral("system"));
        QVERIFY(subscribed);
        QCOMPARE(subscribed->value(QStringLiteral("payload")).toObject().value(QStringLiteral("status")),
                 QJsonValue(QStringLiteral("ok")));
    }
}

void TestRealtimeFeed::heartbeatLeaveAndUnjoinedTopics()
{
    const auto client = connectedClient();
    QVERIFY(client);

    const QString ref = client->send(QStringLiteral("phoenix"), QStringLiteral("heartbeat"));
    const auto beat = client->takeReply(ref);
    QVERIFY(beat);
    QCOMPARE(*beat, (QJsonObject{{QStringLiteral("topic"), QStringLiteral("phoenix")},
                                 {QStringLiteral("event"), QStringLiteral("phx_reply")},
                                 {QStringLiteral("ref"), ref},
                                 {QStringLiteral("payload"),
                                  QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")},
                                              {QStringLiteral("response"), QJsonObject{}}}}}));

    // Leaving a channel answers ok and closes it.
    const auto joined =
        client->join(tasksTopic, joinPayload({subscription(QStringLiteral("tasks"))}, tokenOf(m_ada)));
    QVERIFY(joined);
    const auto left = client->takeReply(client->send(tasksTopic, QStringLiteral("phx_leave")));
    QVERIFY(left);
    QCOMPARE(status(*left), QStringLiteral("ok"));
    const auto closed = client->takeEvent(tasksTopic, QStringLiteral("phx_close"));
    QVERIFY(closed);
    QCOMPARE(closed->value(QStringLiteral("ref")), joined->value(QStringLiteral("ref")));

    // Messages for a channel that is not joined.
    const QString renewal = client->send(tasksTopic, QStringLiteral("access_token"),
                                         {{QStringLiteral("access_token"), tokenOf(m_ada)}});
    const auto unmatched = client->takeReply(renewal);
    QVERIFY(unmatched);
    QCOMPARE(status(*unmatched), QStringLiteral("error"));
    QCOMPARE(response(*unmatched).value(QStringLiteral("reason")),
             QJsonValue(QStringLiteral("unmatched topic")));
}

void TestRealtimeFeed::malformedFrameClosesTheSocket()
{
    const auto client = connectedClient();
    QVERIFY(client);
    QSignalSpy disconnected(&client->socket(), &QWebSocket::disconnected);
    client->sendRaw(QStringLiteral("[null,\"1\",\"phoenix\",\"heartbeat\",{}]"));
    QVERIFY(disconnected.wait(5000));
    QCOMPARE(client->socket().closeCode(), QWebSocketProtocol::CloseCodeProtocolError);
}

void TestRealtimeFeed::oversizedMessagesCloseTheSocket_data()
{
    QTest::addColumn<int>("messageBytes");
    QTest::addColumn<int>("frameBytes"); // 0: the whole message in one frame
    QTest::addColumn<bool>("closes");

    // The server below takes messages of up to 64 KiB.
    QTest::newRow("message within the limit") << 60 * 1024 << 0 << false;
    QTest::newRow("one frame beyond the limit") << 512 * 1024 << 0 << true;
    QTest::newRow("small frames adding up beyond the limit") << 512 * 1024 << 4 * 1024 << true;
}

void TestRealtimeFeed::oversizedMessagesCloseTheSocket()
{
    QFETCH(int, messageBytes);
    QFETCH(int, frameBytes);
    QFETCH(bool, closes);
    TestServer server({QStringLiteral("--max-message-bytes"), QStringLiteral("65536")});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    PhoenixTestClient client;
    QVERIFY2(client.open(socketUrl(server)), qPrintable(client.errorString()));
    if (frameBytes > 0) {
        client.socket().setOutgoingFrameSize(quint64(frameBytes));
    }
    QSignalSpy disconnected(&client.socket(), &QWebSocket::disconnected);
    // A heartbeat padded to the size.
    const QString heartbeat =
        QStringLiteral(R"({"topic":"phoenix","event":"heartbeat","payload":{"pad":"%1"},"ref":"1"})");
    client.sendRaw(heartbeat.arg(QString(messageBytes - heartbeat.size(), QLatin1Char('x'))));
    if (!closes) {
        QVERIFY(client.takeReply(QStringLiteral("1")));
        QCOMPARE(disconnected.count(), 0);
        return;
    }
    QVERIFY(disconnected.wait(5000));
    QCOMPARE(client.socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
}

void TestRealtimeFeed::closeReachesAClientStillSending()
{
    // A client that sends a message beyond the limit and goes on sending gets
    // the Close frame and then the connection's end, not a reset: a reset can
    // reach it while it writes, before it has read the frame. A socket of the
    // system rather than Qt's tells the two apart.
    TestServer server({QStringLiteral("--max-message-bytes"), QStringLiteral("65536")});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    SystemSocket socket(quint16(server.url().port()));
    QVERIFY2(socket.isConnected(), qPrintable(socket.firstError()));
    QByteArray& received = socket.received;

    const QUrl url = socketUrl(server);
    socket.sendAll("GET " + url.path(QUrl::FullyEncoded).toLatin1() + '?' +
                   url.query(QUrl::FullyEncoded).toLatin1() +
                   " HTTP/1.1\r\nHost: " + url.authority().toLatin1() +
                   "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QVERIFY(socket.receiveUntil("\r\n\r\n"));
    QVERIFY2(received.startsWith("HTTP/1.1 101"), received.constData());
    received.clear();

    // One text frame of 512 KiB, masked with a zero key, sent whole.
    const quint64 payloadBytes = 512 * 1024;
    QByteArray frame("\x81\xff", 2);
    for (int shift = 56; shift >= 0; shift -= 8) {
        frame.append(char((payloadBytes >> shift) & 0xff));
    }
    frame.append(4, '\0');
    frame.append(qsizetype(payloadBytes), 'x');
    socket.sendAll(frame);
    socket.receiveUntil();

    QVERIFY2(socket.errors.isEmpty(),
             qPrintable(QStringLiteral("the connection failed: ") + socket.firstError()));
    // The Close frame, unmasked, with code 1009 and a reason.
    QVERIFY(received.size() >= 4);
    QCOMPARE(quint8(received.at(0)), quint8(0x88));
    QCOMPARE(qsizetype(quint8(received.at(1))), received.size() - 2);
    QCOMPARE((quint8(received.at(2)) << 8) | quint8(received.at(3)),
             int(QWebSocketProtocol::CloseCodeTooMuchData));
}

void TestRealtimeFeed::channelsPerSocketAreCapped()
{
    TestServer server({QStringLiteral("--max-channels"), QStringLiteral("5")});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    PhoenixTestClient client;
    QVERIFY2(client.open(socketUrl(server)), qPrintable(client.errorString()));
    for (int i = 1; i <= 5; ++i) {
        const auto joined = client.join(QStringLiteral("realtime:room-%1").arg(i), {});
        QVERIFY(joined);
        QCOMPARE(status(*joined), QStringLiteral("ok"));
    }
    const auto refused = client.join(QStringLiteral("realtime:room-6"), {});
    QVERIFY(refused);
    QCOMPARE(status(*refused), QStringLiteral("error"));
    QVERIFY(response(*refused)
                .value(QStringLiteral("reason"))
                .toString()
                .contains(QStringLiteral("Too many channels")));
    // Joining a channel again replaces it; leaving one makes room.
    const auto again = client.join(QStringLiteral("realtime:room-1"), {});
    QVERIFY(again);
    QCOMPARE(status(*again), QStringLiteral("ok"));
    QVERIFY(client.takeReply(client.send(QStringLiteral("realtime:room-2"), QStringLiteral("phx_leave"))));
    const auto afterLeaving = client.join(QStringLiteral("realtime:room-6"), {});
    QVERIFY(afterLeaving);
    QCOMPARE(status(*afterLeaving), QStringLiteral("ok"));
}

void TestRealtimeFeed::largeMessageInOneFrameIsAnswered()
{
    const auto client = connectedClient();
    QVERIFY(client);
    // Within the default limit of 1 MiB, and larger than what a socket reads ahead for plain requests.
    const QString heartbeat =
        QStringLiteral(R"({"topic":"phoenix","event":"heartbeat","payload":{"pad":"%1"},"ref":"big"})");
    client->sendRaw(heartbeat.arg(QString(600 * 1024, QLatin1Char('x'))));
    QVERIFY(client->takeReply(QStringLiteral("big")));
}

void TestRealtimeFeed::joinsAndSubscriptionsAreCapped()
{
    TestServer server({QStringLiteral("--max-filters-per-channel"), QStringLiteral("3"),
                       QStringLiteral("--max-joins-per-minute"), QStringLiteral("6")});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    PhoenixTestClient client;
    QVERIFY2(client.open(socketUrl(server)), qPrintable(client.errorString()));
    const QJsonObject tasks = subscription(QStringLiteral("tasks"));
    const auto reasonOf = [](const std::optional<QJsonObject>& reply) {
        return reply && status(*reply) == QStringLiteral("error")
                   ? response(*reply).value(QStringLiteral("reason")).toString()
                   : QString();
    };

    const QJsonObject tooMany{
        {QStringLiteral("config"),
         QJsonObject{{QStringLiteral("postgres_changes"), QJsonArray{tasks, tasks, tasks, tasks}}}}};
    QVERIFY(reasonOf(client.join(QStringLiteral("realtime:busy"), tooMany))
                .contains(QStringLiteral("Too many postgres_changes")));
    const QJsonObject enough{{QStringLiteral("config"), QJsonObject{{QStringLiteral("postgres_changes"),
                                                                     QJsonArray{tasks, tasks, tasks}}}}};
    // Joining the same topic again and again counts, refused joins included.
    for (int join = 2; join <= 6; ++join) {
        const auto joined = client.join(QStringLiteral("realtime:busy"), enough);
        QVERIFY(joined);
        QCOMPARE(status(*joined), QStringLiteral("ok"));
    }
    QVERIFY(reasonOf(client.join(QStringLiteral("realtime:other"), {}))
                .contains(QStringLiteral("ClientJoinRateLimitReached")));
}

void TestRealtimeFeed::channelBytesAreCapped()
{
    // A channel with two subscriptions filtered by a user id holds some 225
    // bytes: two fit on a socket, three do not; three fit for a user, four do not.
    TestServer server({QStringLiteral("--max-filter-value-bytes"), QStringLiteral("40"),
                       QStringLiteral("--max-channel-bytes-per-socket"), QStringLiteral("500"),
                       QStringLiteral("--max-channel-bytes-per-user"), QStringLiteral("750")});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient http(server);
    const TestUser eve = http.signUp(QStringLiteral("eve@example.com"));
    const QJsonObject mine = subscription(QStringLiteral("tasks"), QStringLiteral("user_id=eq.") + eve.id);
    const QJsonObject twoFilters = joinPayload({mine, mine}, tokenOf(eve));
    const auto reasonOf = [](const std::optional<QJsonObject>& reply) {
        return !reply ? QStringLiteral("no reply")
                      : (status(*reply) == QStringLiteral("error")
                             ? response(*reply).value(QStringLiteral("reason")).toString()
                             : QString());
    };
    PhoenixTestClient first;
    PhoenixTestClient second;
    QVERIFY2(first.open(socketUrl(server)), qPrintable(first.errorString()));
    QVERIFY2(second.open(socketUrl(server)), qPrintable(second.errorString()));

    const QJsonObject longValue =
        subscription(QStringLiteral("tasks"), QStringLiteral("title=eq.") + QString(41, QLatin1Char('x')));
    QVERIFY(reasonOf(first.join(QStringLiteral("realtime:long"), joinPayload({longValue}, tokenOf(eve))))
                .contains(QStringLiteral("longer than 40 bytes")));

    QVERIFY(reasonOf(first.join(QStringLiteral("realtime:") + QString(600, QLatin1Char('t')), {}))
                .contains(QStringLiteral("on a socket")));

    QCOMPARE(reasonOf(first.join(QStringLiteral("realtime:one"), twoFilters)), QString());
    QCOMPARE(reasonOf(first.join(QStringLiteral("realtime:two"), twoFilters)), QString());
    QVERIFY(reasonOf(first.join(QStringLiteral("realtime:three"), twoFilters))
                .contains(QStringLiteral("on a socket")));
    // Leaving a channel gives its bytes back.
    QVERIFY(first.takeReply(first.send(QStringLiteral("realtime:two"), QStringLiteral("phx_leave"))));
    QCOMPARE(reasonOf(first.join(QStringLiteral("realtime:three"), twoFilters)), QString());

    // The user's bytes count on every socket, and a closed socket gives its own back.
    QCOMPARE(reasonOf(second.join(QStringLiteral("realtime:one"), twoFilters)), QString());
    QVERIFY(reasonOf(second.join(QStringLiteral("realtime:two"), twoFilters))
                .contains(QStringLiteral("for a user")));
    first.socket().close();
    QTRY_COMPARE_WITH_TIMEOUT(reasonOf(second.join(QStringLiteral("realtime:two"), twoFilters)), QString(),
                              5000);
}

void TestRealtimeFeed::clientThatDoesNotReadIsCutOff()
{
    TestServer server({QStringLiteral("--max-queued-bytes"), QStringLiteral("65536")});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient http(server);
    const TestUser dee = http.signUp(QStringLiteral("dee@example.com"));
    const QString projectId =
        insertRow(http, QStringLiteral("projects"),
                  {{QStringLiteral("user_id"), dee.id}, {QStringLiteral("name"), QStringLiteral("Big")}}, dee)
            .value(QStringLiteral("id"))
            .toString();
    QVERIFY(!projectId.isEmpty());
    PhoenixTestClient client;
    QVERIFY2(client.open(socketUrl(server)), qPrintable(client.errorString()));
    const auto joined =
        client.join(tasksTopic, joinPayload({subscription(QStringLiteral("tasks"))}, tokenOf(dee)));
    QVERIFY(joined);
    QCOMPARE(status(*joined), QStringLiteral("ok"));

    // The client stops reading at the first change, which is larger than its buffer.
    client.socket().setReadBufferSize(4096);
    constexpr int changes = 40; // 20 MiB, more than the system's buffers hold
    const QString description(512 * 1024, QLatin1Char('d'));
    for (int i = 0; i < changes; ++i) {
        QVERIFY(!insertRow(http, QStringLiteral("tasks"),
                           {{QStringLiteral("user_id"), dee.id},
                            {QStringLiteral("project_id"), projectId},
                            {QStringLiteral("title"), QStringLiteral("Large %1").arg(i)},
                            {QStringLiteral("description"), description}},
                           dee)
                     .isEmpty());
    }
    // The server has closed the socket before all changes came.
    QTRY_COMPARE_WITH_TIMEOUT(client.socket().state(), QAbstractSocket::UnconnectedState, 10000);
    int delivered = 0;
    for (const QJsonObject& message : client.pending()) {
        delivered += message.value(QStringLiteral("event")).toString() == QStringLiteral("postgres_changes");
    }
    QVERIFY2(delivered < changes, qPrintable(QString::number(delivered)));
}

void TestRealtimeFeed::pingsOfAClientThatDoesNotReadAreBounded()
{
    // The websocket answers every Ping with a Pong by itself. A client that
    // sends Pings and never reads is cut off once the Pongs it leaves unread
    // pass the bound, instead of growing the server's memory without end.
    TestServer server({QStringLiteral("--max-queued-bytes"), QStringLiteral("65536"),
                       QStringLiteral("--max-control-frames-per-second"), QStringLiteral("2147483647"),
                       QStringLiteral("--realtime-join-grace-seconds"), QStringLiteral("600")});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // A small window: the Pongs stay with the server rather than in this socket's buffer.
    SystemSocket socket(quint16(server.url().port()), 4096);
    QVERIFY2(socket.isConnected(), qPrintable(socket.firstError()));
    const QUrl url = socketUrl(server);
    socket.sendAll("GET " + url.path(QUrl::FullyEncoded).toLatin1() + '?' +
                   url.query(QUrl::FullyEncoded).toLatin1() +
                   " HTTP/1.1\r\nHost: " + url.authority().toLatin1() +
                   "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QVERIFY(socket.receiveUntil("\r\n\r\n"));
    QVERIFY2(socket.received.startsWith("HTTP/1.1 101"), socket.received.constData());

    // Pings of 125 bytes, masked with a zero key, a MiB at a time; at most
    // 256 MiB, far more than the bound and the system's buffers together.
    QByteArray ping("\x89\xfd\0\0\0\0", 6);
    ping.append(125, 'p');
    const QByteArray pings = ping.repeated(8192);
    for (int batch = 0; batch < 256 && socket.sendAll(pings); ++batch) {
    }
    const int error = socket.errors.value(0);
    QVERIFY2(error == ECONNRESET || error == EPIPE,
             qPrintable(error == 0 ? QStringLiteral("the server took every Ping") : socket.firstError()));
    // The server is still there for others.
    const auto other = connectedClientOf(server);
    QVERIFY(other);
    QVERIFY(other->takeReply(other->send(QStringLiteral("phoenix"), QStringLiteral("heartbeat"))));
}

void TestRealtimeFeed::controlFramesPerSecondAreCapped_data()
{
    QTest::addColumn<int>("pings");
    QTest::addColumn<bool>("closes");

    // The server below takes 20 a second: 1000 Pings sent at once cannot
    // spread over enough seconds to stay within it.
    QTest::newRow("within the limit") << 10 << false;
    QTest::newRow("beyond the limit") << 1000 << true;
}

void TestRealtimeFeed::controlFramesPerSecondAreCapped()
{
    QFETCH(int, pings);
    QFETCH(bool, closes);
    TestServer server({QStringLiteral("--max-control-frames-per-second"), QStringLiteral("20")});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const auto client = connectedClientOf(server);
    QVERIFY(client);
    QSignalSpy disconnected(&client->socket(), &QWebSocket::disconnected);
    for (int i = 0; i < pings; ++i) {
        client->socket().ping();
    }
    const QString heartbeat = client->send(QStringLiteral("phoenix"), QStringLiteral("heartbeat"));
    if (!closes) {
        QVERIFY(client->takeReply(heartbeat));
        QCOMPARE(disconnected.count(), 0);
        return;
    }
    QVERIFY(disconnected.wait(5000));
    QCOMPARE(client->socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
}

void TestRealtimeFeed::ownChangesAreDelivered()
{
    const auto client = connectedClient();
    QVERIFY(client);
    const auto tasksJoin =
        client->join(tasksTopic, joinPayload({subscription(QStringLiteral("tasks"))}, tokenOf(m_ada)));
    const auto projectsJoin =
        client->join(projectsTopic, joinPayload({subscription(QStringLiteral("projects"))}, tokenOf(m_ada)));
    QVERIFY(tasksJoin && projectsJoin);
    const QJsonValue tasksId = response(*tasksJoin)
                                   .value(QStringLiteral("postgres_changes"))
                                   .toArray()
                                   .first()
                                   .toObject()
                                   .value(QStringLiteral("id"));

    const QJsonObject project = newProject(m_ada);
    const QString projectId = project.value(QStringLiteral("id")).toString();
    const auto projectInserted = client->take(changeOf(projectsTopic, projectId));
    QVERIFY(projectInserted);
    QCOMPARE(dataOf(*projectInserted).value(QStringLiteral("record")).toObject(), project);

    // Insert: the whole row as the row interface answers it, and no old record.
    const QJsonObject task = newTask(m_ada, projectId, QStringLiteral("Sketch"));
    const QString taskId = task.value(QStringLiteral("id")).toString();
    const auto inserted = client->take(changeOf(tasksTopic, taskId));
    QVERIFY(inserted);
    QCOMPARE(inserted->value(QStringLiteral("ref")), QJsonValue(QJsonValue::Null));
    QCOMPARE(inserted->value(QStringLiteral("payload")).toObject().value(QStringLiteral("ids")),
             QJsonValue(QJsonArray{tasksId}));
    QJsonObject data = dataOf(*inserted);
    QCOMPARE(data.value(QStringLiteral("type")), QJsonValue(QStringLiteral("INSERT")));
    QCOMPARE(data.value(QStringLiteral("table")), QJsonValue(QStringLiteral("tasks")));
    QCOMPARE(data.value(QStringLiteral("schema")), QJsonValue(QStringLiteral("public")));
    QCOMPARE(data.value(QStringLiteral("record")).toObject(), task);
    QVERIFY(!data.contains(QStringLiteral("old_record")));
    QVERIFY(
        QDateTime::fromString(data.value(QStringLiteral("commit_timestamp")).toString(), Qt::ISODateWithMs)
            .isValid());
    QVERIFY(data.value(QStringLiteral("columns"))
                .toArray()
                .contains(QJsonObject{{QStringLiteral("name"), QStringLiteral("id")},
                                      {QStringLiteral("type"), QStringLiteral("uuid")}}));

    // Update: the new row, and the old one by its key only.
    const QJsonObject changed = updateRow(*m_http, QStringLiteral("tasks"), taskId,
                                          {{QStringLiteral("status"), QStringLiteral("in_progress")}}, m_ada);
    QCOMPARE(changed.value(QStringLiteral("status")), QJsonValue(QStringLiteral("in_progress")));
    const auto updated = client->take(changeOf(tasksTopic, taskId));
    QVERIFY(updated);
    data = dataOf(*updated);
    QCOMPARE(data.value(QStringLiteral("type")), QJsonValue(QStringLiteral("UPDATE")));
    QCOMPARE(data.value(QStringLiteral("record")).toObject(), changed);
    QCOMPARE(data.value(QStringLiteral("old_record")).toObject(),
             (QJsonObject{{QStringLiteral("id"), taskId}}));

    // Delete: the old row by its key only, no record.
    QVERIFY(removeRow(*m_http, QStringLiteral("tasks"), taskId, m_ada));
    const auto deleted = client->take(changeOf(tasksTopic, taskId));
    QVERIFY(deleted);
    data = dataOf(*deleted);
    QCOMPARE(data.value(QStringLiteral("type")), QJsonValue(QStringLiteral("DELETE")));
    QVERIFY(!data.contains(QStringLiteral("record")));
    QCOMPARE(data.value(QStringLiteral("old_record")).toObject(),
             (QJsonObject{{QStringLiteral("id"), taskId}}));
}

void TestRealtimeFeed::rowsOfOthersAreNotDelivered()
{
    const auto client = connectedClient();
    QVERIFY(client);
    QVERIFY(client->join(tasksTopic, joinPayload({subscription(QStringLiteral("tasks"))}, tokenOf(m_ada))));
    QVERIFY(
        client->join(projectsTopic, joinPayload({subscription(QStringLiteral("projects"))}, tokenOf(m_ada))));

    const QJsonObject cyProject = newProject(m_cy);
    const QJsonObject cyTask =
        newTask(m_cy, cyProject.value(QStringLiteral("id")).toString(), QStringLiteral("Secret"));
    QVERIFY(!cyTask.isEmpty());
    QVERIFY(removeRow(*m_http, QStringLiteral("tasks"), cyTask.value(QStringLiteral("id")).toString(), m_cy));

    // Ada's own change comes after Cy's on the same socket; Cy's never arrived.
    const QJsonObject marker = newProject(m_ada);
    QVERIFY(client->take(changeOf(projectsTopic, marker.value(QStringLiteral("id")).toString())));
    QVERIFY(!mentions(client->pending(), cyProject.value(QStringLiteral("id")).toString()));
    QVERIFY(!mentions(client->pending(), cyTask.value(QStringLiteral("id")).toString()));
}

void TestRealtimeFeed::teammateSeesSharedProjectTasks()
{
    const auto bob = connectedClient();
    QVERIFY(bob);
    QVERIFY(bob->join(tasksTopic, joinPayload({subscription(QStringLiteral("tasks"))}, tokenOf(m_bob))));

    const QJsonObject shared = newProject(m_ada, m_teamId);
    const QJsonObject task =
        newTask(m_ada, shared.value(QStringLiteral("id")).toString(), QStringLiteral("Plan"));
    const QString taskId = task.value(QStringLiteral("id")).toString();
    const auto inserted = bob->take(changeOf(tasksTopic, taskId));
    QVERIFY(inserted);
    QCOMPARE(dataOf(*inserted).value(QStringLiteral("record")).toObject(), task);

    QVERIFY(removeRow(*m_http, QStringLiteral("tasks"), taskId, m_ada));
    const auto deleted = bob->take(changeOf(tasksTopic, taskId));
    QVERIFY(deleted);
    QCOMPARE(dataOf(*deleted).value(QStringLiteral("type")), QJsonValue(QStringLiteral("DELETE")));
}

void TestRealtimeFeed::filtersAndEventsNarrowDelivery()
{
    const QJsonObject shared = newProject(m_ada, m_teamId);
    const QString projectId = shared.value(QStringLiteral("id")).toString();
    const QString taskId =
        newTask(m_ada, projectId, QStringLiteral("Build")).value(QStringLiteral("id")).toString();

    const auto bob = connectedClient();
    QVERIFY(bob);
    QVERIFY(bob->join(entriesTopic, joinPayload({subscription(QStringLiteral("time_entries"),
                                                              QStringLiteral("user_id=eq.") + m_bob.id)},
                                                tokenOf(m_bob))));
    QVERIFY(bob->join(
        tasksTopic,
        joinPayload({subscription(QStringLiteral("tasks"), {}, QStringLiteral("DELETE"))}, tokenOf(m_bob))));

    const auto entry = [&](const TestUser& who, const QString& start) {
        return insertRow(*m_http, QStringLiteral("time_entries"),
                         {{QStringLiteral("user_id"), who.id},
                          {QStringLiteral("task_id"), taskId},
                          {QStringLiteral("project_id"), projectId},
                          {QStringLiteral("started_at"), start},
                          {QStringLiteral("ended_at"), QStringLiteral("2026-12-13T10:00:00Z")},
                          {QStringLiteral("duration_seconds"), 600}},
                         who);
    };
    // Bob may read Ada's entry on the shared project, but his filter leaves it out.
    const QJsonObject adasEntry = entry(m_ada, QStringLiteral("2026-12-13T09:50:00Z"));
    const QJsonObject bobsEntry = entry(m_bob, QStringLiteral("2026-12-13T09:40:00Z"));
    QVERIFY(!adasEntry.isEmpty() && !bobsEntry.isEmpty());
    // An update of the task is not among the events his tasks channel asked for.
    updateRow(*m_http, QStringLiteral("tasks"), taskId,
              {{QStringLiteral("title"), QStringLiteral("Rebuild")}}, m_ada);
    QVERIFY(removeRow(*m_http, QStringLiteral("time_entries"),
                      bobsEntry.value(QStringLiteral("id")).toString(), m_bob));
    QVERIFY(removeRow(*m_http, QStringLiteral("tasks"), taskId, m_ada));

    QVERIFY(bob->take(changeOf(entriesTopic, bobsEntry.value(QStringLiteral("id")).toString()))); // insert
    QVERIFY(bob->take(changeOf(entriesTopic, bobsEntry.value(QStringLiteral("id")).toString()))); // delete
    const auto taskDeleted = bob->take(changeOf(tasksTopic, taskId));
    QVERIFY(taskDeleted);
    QCOMPARE(dataOf(*taskDeleted).value(QStringLiteral("type")), QJsonValue(QStringLiteral("DELETE")));
    QVERIFY(!mentions(bob->pending(), adasEntry.value(QStringLiteral("id")).toString()));
    QVERIFY(!mentions(bob->pending(), QStringLiteral("Rebuild")));
}

void TestRealtimeFeed::largeRowsArriveWithTheirShortValues()
{
    TestServer server({QStringLiteral("--max-change-bytes"), QStringLiteral("4096")});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient http(server);
    const TestUser fay = http.signUp(QStringLiteral("fay@example.com"));
    const QString projectId =
        insertRow(http, QStringLiteral("projects"),
                  {{QStringLiteral("user_id"), fay.id}, {QStringLiteral("name"), QStringLiteral("Long")}},
                  fay)
            .value(QStringLiteral("id"))
            .toString();
    QVERIFY(!projectId.isEmpty());
    PhoenixTestClient client;
    QVERIFY2(client.open(socketUrl(server)), qPrintable(client.errorString()));
    QVERIFY(client.join(tasksTopic, joinPayload({subscription(QStringLiteral("tasks"))}, tokenOf(fay))));

    const QString taskId = insertRow(http, QStringLiteral("tasks"),
                                     {{QStringLiteral("user_id"), fay.id},
                                      {QStringLiteral("project_id"), projectId},
                                      {QStringLiteral("title"), QStringLiteral("Essay")},
                                      {QStringLiteral("description"), QString(8192, QLatin1Char('e'))}},
                                     fay)
                               .value(QStringLiteral("id"))
                               .toString();
    QVERIFY(!taskId.isEmpty());
    const auto inserted = client.take(changeOf(tasksTopic, taskId));
    QVERIFY(inserted);
    const QJsonObject data = dataOf(*inserted);
    QCOMPARE(data.value(QStringLiteral("errors")),
             QJsonValue(QJsonArray{QStringLiteral("Error 413: Payload Too Large")}));
    const QJsonObject record = data.value(QStringLiteral("record")).toObject();
    QCOMPARE(record.value(QStringLiteral("title")), QJsonValue(QStringLiteral("Essay")));
    QVERIFY(!record.contains(QStringLiteral("description")));
}

void TestRealtimeFeed::tokenRenewal()
{
    const auto client = connectedClient();
    QVERIFY(client);
    const auto joined =
        client->join(projectsTopic, joinPayload({subscription(QStringLiteral("projects"))}, tokenOf(m_ada)));
    QVERIFY(joined);
    const QJsonValue joinRef = joined->value(QStringLiteral("ref"));

    // A fresh token of the same user: the channel goes on.
    const TestUser again = m_http->signInUser(m_ada.email);
    QVERIFY(!again.token.isEmpty());
    client->send(projectsTopic, QStringLiteral("access_token"),
                 {{QStringLiteral("access_token"), tokenOf(again)}});
    const QString projectId = newProject(m_ada).value(QStringLiteral("id")).toString();
    QVERIFY(client->take(changeOf(projectsTopic, projectId)));

    // A token that fails verification ends the channel.
    client->send(projectsTopic, QStringLiteral("access_token"),
                 {{QStringLiteral("access_token"), QStringLiteral("x.y.z")}});
    const auto error = client->take(systemError(projectsTopic));
    QVERIFY(error);
    QCOMPARE(error->value(QStringLiteral("payload")).toObject(),
             (QJsonObject{{QStringLiteral("extension"), QStringLiteral("system")},
                          {QStringLiteral("status"), QStringLiteral("error")},
                          {QStringLiteral("message"), QStringLiteral("Failed to validate JWT signature")},
                          {QStringLiteral("channel"), QStringLiteral("public:projects")}}));
    const auto closed = client->takeEvent(projectsTopic, QStringLiteral("phx_close"));
    QVERIFY(closed);
    QCOMPARE(closed->value(QStringLiteral("ref")), joinRef);

    // Nothing more arrives on the closed channel; the socket still works.
    const QString later = newProject(m_ada).value(QStringLiteral("id")).toString();
    const QString ref = client->send(QStringLiteral("phoenix"), QStringLiteral("heartbeat"));
    QVERIFY(client->takeReply(ref));
    QVERIFY(!mentions(client->pending(), later));
}

void TestRealtimeFeed::expiredTokenClosesTheChannel()
{
    TestServer shortLived({QStringLiteral("--access-token-seconds"), QStringLiteral("2")});
    QVERIFY2(shortLived.start(), qPrintable(shortLived.errorString()));
    HttpTestClient http(shortLived);
    const TestUser dee = http.signUp(QStringLiteral("dee@example.com"));
    QVERIFY(!dee.token.isEmpty());

    PhoenixTestClient client;
    QVERIFY2(client.open(socketUrl(shortLived)), qPrintable(client.errorString()));
    const auto joined =
        client.join(tasksTopic, joinPayload({subscription(QStringLiteral("tasks"))}, tokenOf(dee)));
    QVERIFY(joined);
    QCOMPARE(status(*joined), QStringLiteral("ok"));

    const auto expired = client.take(systemError(tasksTopic), 10000);
    QVERIFY(expired);
    QVERIFY(expired->value(QStringLiteral("payload"))
                .toObject()
                .value(QStringLiteral("message"))
                .toString()
                .startsWith(QStringLiteral("Token has expired")));
    const auto closed = client.takeEvent(tasksTopic, QStringLiteral("phx_close"));
    QVERIFY(closed);
    QCOMPARE(closed->value(QStringLiteral("ref")), joined->value(QStringLiteral("ref")));

    // Joining again with the expired token is refused.
    const auto rejoined =
        client.join(tasksTopic, joinPayload({subscription(QStringLiteral("tasks"))}, tokenOf(dee)));
    QVERIFY(rejoined);
    QCOMPARE(status(*rejoined), QStringLiteral("error"));
    QVERIFY(response(*rejoined)
                .value(QStringLiteral("reason"))
                .toString()
                .contains(QStringLiteral("Token has expired")));
}

VORNELO_TEST_GUILESS_MAIN(TestRealtimeFeed)
#include "tst_realtimefeed.moc"
