#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

#include <memory>

// Reads of rows answered by the connections beside the writing one: with
// many reads in flight on several connections each gets the answer to its
// own request, a read sees every write answered before it was sent, and a
// refused or failed read is answered as the writing connection answers it.
class TestRestReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsInFlightGetTheirOwnAnswers();
    void readsSeeEarlierWrites();
    void failuresMatchTheWritingConnection_data();
    void failuresMatchTheWritingConnection();
    void aSlowReadHoldsUpNoWrite();

private:
    QString insertTask(const QString& title);

    TestServer m_server{{QStringLiteral("--read-connections"), QStringLiteral("4")}};
    TestServer m_single{{QStringLiteral("--read-connections"), QStringLiteral("0")}};
    std::unique_ptr<HttpTestClient> m_client;
    std::unique_ptr<HttpTestClient> m_singleClient;
    TestUser m_user;
    TestUser m_singleUser;
    QString m_project;
};

void TestRestReaders::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY2(m_single.start(), qPrintable(m_single.errorString()));
    m_client = std::make_unique<HttpTestClient>(m_server);
    m_singleClient = std::make_unique<HttpTestClient>(m_single);
    m_user = m_client->signUp(QStringLiteral("reader@example.com"));
    m_singleUser = m_singleClient->signUp(QStringLiteral("reader@example.com"));
    QVERIFY(!m_user.token.isEmpty() && !m_singleUser.token.isEmpty());
    const HttpReply project = m_client->post(QStringLiteral("projects"), m_user,
                                             QJsonObject{{QStringLiteral("name"), QStringLiteral("P")}});
    QCOMPARE(project.status, 201);
    m_project = project.row().value(QStringLiteral("id")).toString();
}

QString TestRestReaders::insertTask(const QString& title)
{
    const HttpReply reply = m_client->post(
        QStringLiteral("tasks"), m_user,
        QJsonObject{{QStringLiteral("project_id"), m_project}, {QStringLiteral("title"), title}});
    return reply.status == 201 ? reply.row().value(QStringLiteral("id")).toString() : QString();
}

void TestRestReaders::readsInFlightGetTheirOwnAnswers()
{
    QStringList ids;
    for (int i = 0; i < 20; ++i)
        ids.append(insertTask(QStringLiteral("Task %1").arg(i)));
    QVERIFY(!ids.contains(QString()));

    // Every task read three times at once, on the client's parallel connections.
    QNetworkAccessManager network;
    QList<std::pair<QNetworkReply*, QString>> reads;
    for (int round = 0; round < 3; ++round) {
        for (const QString& id : std::as_const(ids)) {
            QNetworkRequest request(m_client->url("rest/v1/tasks?select=id,title&id=eq." + id.toLatin1()));
            request.setRawHeader("apikey", m_server.anonKey().toLatin1());
            request.setRawHeader("Authorization", "Bearer " + m_user.bearer());
            reads.append({network.get(request), id});
        }
    }
    QTRY_VERIFY(
        std::all_of(reads.cbegin(), reads.cend(), [](const auto& read) { return read.first->isFinished(); }));
    for (const auto& [reply, id] : std::as_const(reads)) {
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QJsonArray rows = QJsonDocument::fromJson(reply->readAll()).array();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value(QStringLiteral("id")).toString(), id);
        reply->deleteLater();
    }
}

void TestRestReaders::readsSeeEarlierWrites()
{
    for (int i = 0; i < 10; ++i) {
        const QString id = insertTask(QStringLiteral("Fresh %1").arg(i));
        QVERIFY(!id.isEmpty());
        QCOMPARE(m_client->get(QStringLiteral("tasks?id=eq.") + id, m_user).rows().size(), 1);
        const QString title = QStringLiteral("Renamed %1").arg(i);
        QCOMPARE(m_client
                     ->patch(QStringLiteral("tasks?id=eq.") + id, m_user,
                             QJsonObject{{QStringLiteral("title"), title}})
                     .status,
                 200);
        QCOMPARE(m_client->get(QStringLiteral("tasks?select=title&id=eq.") + id, m_user)
                     .row()
                     .value(QStringLiteral("title"))
                     .toString(),
                 title);
        QCOMPARE(m_client->remove(QStringLiteral("tasks?id=eq.") + id, m_user).status / 100, 2);
        QVERIFY(m_client->get(QStringLiteral("tasks?id=eq.") + id, m_user).rows().isEmpty());
    }
}

void TestRestReaders::failuresMatchTheWritingConnection_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("oneObject");
    QTest::addColumn<int>("status");
    QTest::newRow("unknown table") << QByteArray("GET") << u"no_such_table"_qs << false << 404;
    QTest::newRow("unknown column") << QByteArray("GET") << u"tasks?select=no_such_column"_qs << false << 400;
    QTest::newRow("unknown operator") << QByteArray("GET") << u"tasks?title=near.x"_qs << false << 400;
    QTest::newRow("one object of none")
        << QByteArray("GET") << u"tasks?id=eq.00000000-0000-4000-8000-000000000000"_qs << true << 406;
    QTest::newRow("range past the end")
        << QByteArray("GET") << u"projects?offset=50&limit=1"_qs << false << 200;
    QTest::newRow("head") << QByteArray("HEAD") << u"projects"_qs << false << 200;
}

void TestRestReaders::failuresMatchTheWritingConnection()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, oneObject);
    QFETCH(int, status);
    const auto ask = [&](HttpTestClient& client, const TestUser& user) {
        HttpTestClient::Options options = HttpTestClient::rowOptions(user, false);
        if (oneObject)
            options.headers.append({QByteArray("Accept"), QByteArray("application/vnd.pgrst.object+json")});
        return client.send(method, "rest/v1/" + path.toLatin1(), {}, options);
    };
    const HttpReply pooled = ask(*m_client, m_user);
    const HttpReply single = ask(*m_singleClient, m_singleUser);
    QCOMPARE(pooled.status, status);
    QCOMPARE(pooled.status, single.status);
    QCOMPARE(pooled.code(), single.code());
    QCOMPARE(pooled.message(), single.message());
}

void TestRestReaders::aSlowReadHoldsUpNoWrite()
{
    const QString task = insertTask(QStringLiteral("Busy"));
    for (int chunk = 0; chunk < 10; ++chunk) {
        QJsonArray entries;
        for (int i = 0; i < 100; ++i) {
            const QDateTime start =
                QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(chunk * 100 + i) * 60);
            entries.append(QJsonObject{{QStringLiteral("task_id"), task},
                                       {QStringLiteral("project_id"), m_project},
                                       {QStringLiteral("started_at"), start.toString(Qt::ISODate)},
                                       {QStringLiteral("ended_at"), start.addSecs(60).toString(Qt::ISODate)},
                                       {QStringLiteral("duration_seconds"), 60}});
        }
        QCOMPARE(m_client->post(QStringLiteral("time_entries"), m_user, entries).status, 201);
    }
    // Many embedded rows in each of 1,000 rows: a read of a good part of a second.
    QStringList select{QStringLiteral("id")};
    for (int i = 0; i < 10; ++i)
        select.append(QStringLiteral("t%1:tasks(id,projects(id,teams(id)))").arg(i));
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, quint16(m_server.url().port()));
    QVERIFY(slow.waitForConnected(5000));
    slow.write("GET /rest/v1/time_entries?select=" + select.join(u',').toLatin1() +
               " HTTP/1.1\r\nHost: x\r\napikey: " + m_server.anonKey().toLatin1() +
               "\r\nAuthorization: Bearer " + m_user.bearer() + "\r\nConnection: close\r\n\r\n");
    QVERIFY(slow.waitForBytesWritten(5000));

    QVERIFY(!insertTask(QStringLiteral("Written meanwhile")).isEmpty());
    QCOMPARE(slow.bytesAvailable(), 0); // the read is still under way

    QVERIFY(QTest::qWaitFor([&] { return slow.state() == QAbstractSocket::UnconnectedState; }, 30000));
    QVERIFY(slow.readAll().startsWith("HTTP/1.1 200 "));
}

VORNELO_TEST_GUILESS_MAIN(TestRestReaders)
#include "tst_restreaders.moc"
