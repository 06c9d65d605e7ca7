#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int filterReachVictimTasks = 20;

// A pattern that costs a long scan of every text it is matched against: a
// piece of 14,001 places, which a text of "b" and then "a"s never meets.
// URL-encoded, for the query of a request.
QString filterReachCostlyPattern()
{
    return u"%25"_s + u"a_"_s.repeated(7000) + u"b%25"_s;
}

QString filterReachDescription()
{
    return u"b"_s + QString(1000000, u'a');
}

} // namespace

// A caller's filter is evaluated only on rows the caller may reach, for
// reads, counts, updates and deletes alike: a stranger's costly pattern
// never runs on another user's rows, so its time tells nothing of them.
// Each read and write is held to a tight statement deadline: the pattern
// run on the victim's rows takes far longer.
class TestFilterReach : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void strangersFiltersNeverRunOnOthersRows_data();
    void strangersFiltersNeverRunOnOthersRows();
    void theOwnersFiltersRunOnTheirRows();

private:
    TestServer m_seeded{{u"--statement-timeout-seconds"_s, u"300"_s}};
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<HttpTestClient> m_client;
    TestUser m_victim;
    TestUser m_stranger;
};

void TestFilterReach::initTestCase()
{
    QVERIFY2(m_seeded.start(), qPrintable(m_seeded.errorString()));
    {
        HttpTestClient client(m_seeded);
        m_victim = client.signUp(u"victim@example.com"_s);
        m_stranger = client.signUp(u"stranger@example.com"_s);
        QVERIFY(!m_victim.token.isEmpty() && !m_stranger.token.isEmpty());
        const HttpReply project = client.post(u"projects"_s, m_victim, QJsonObject{{u"name"_s, u"P"_s}});
        QCOMPARE(project.status, 201);
        for (int i = 0; i < filterReachVictimTasks; ++i) {
            const QJsonObject task{{u"project_id"_s, project.row().value(u"id"_s)},
                                   {u"title"_s, u"Private"_s},
                                   {u"description"_s, filterReachDescription()}};
            QCOMPARE(client.post(u"tasks"_s, m_victim, task).status, 201);
        }
    }
    m_seeded.stop();
    m_server = std::make_unique<TestServer>(
        QStringList{u"--data"_s, m_seeded.dataFile(), u"--statement-timeout-seconds"_s, u"0.05"_s});
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<HttpTestClient>(*m_server);
}

void TestFilterReach::strangersFiltersNeverRunOnOthersRows_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");

    const QString like = u"description=like."_s + filterReachCostlyPattern();
    const QString ilike = u"description=ilike."_s + filterReachCostlyPattern();
    QTest::newRow("read") << QByteArray("GET") << like << 200;
    QTest::newRow("read, ilike") << QByteArray("GET") << ilike << 200;
    QTest::newRow("read beside a comparison") << QByteArray("GET") << u"title=eq.Private&"_s + like << 200;
    QTest::newRow("read of a group") << QByteArray("GET")
                                     << u"or=(title.eq.none,description.like."_s +
                                            filterReachCostlyPattern() + u")"_s
                                     << 200;
    QTest::newRow("read, negated") << QByteArray("GET")
                                   << u"description=not.like."_s + filterReachCostlyPattern() << 200;
    QTest::newRow("count") << QByteArray("HEAD") << like << 200;
    QTest::newRow("update") << QByteArray("PATCH") << like << 200;
    QTest::newRow("delete") << QByteArray("DELETE") << like << 200;
}

void TestFilterReach::strangersFiltersNeverRunOnOthersRows()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, query);
    QFETCH(int, status);
    HttpTestClient::Options options = HttpTestClient::rowOptions(m_stranger, false);
    options.headers.emplaceBack("Prefer", "return=representation, count=exact");
    const QByteArray body = method == "PATCH" ? QByteArray(R"({"title":"Taken"})") : QByteArray();
    const HttpReply reply = m_client->send(method, "rest/v1/tasks?" + query.toUtf8(), body, options);
    QVERIFY2(reply.status == status, reply.body.left(300).constData());
    if (method != "HEAD") {
        QCOMPARE(reply.body, QByteArray("[]"));
    }
    const HttpReply kept = m_client->get(u"tasks?select=title&title=eq.Private"_s, m_victim);
    QCOMPARE(kept.rows().size(), filterReachVictimTasks);
}

void TestFilterReach::theOwnersFiltersRunOnTheirRows()
{
    // The same pattern on the victim's own rows runs into the deadline: the
    // stranger's quick answers above did not come from a cheap pattern.
    const HttpReply own = m_client->get(u"tasks?description=like."_s + filterReachCostlyPattern(), m_victim);
    QVERIFY2(own.status == 500, own.body.left(300).constData());
    QCOMPARE(own.code(), u"57014"_s);
}

VORNELO_TEST_GUILESS_MAIN(TestFilterReach)
#include "tst_filterreach.moc"
