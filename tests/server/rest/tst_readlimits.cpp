#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A select of many embedded rows in each of 1,000 rows: costly, yet within
// the caps, and an answer well within its byte budget.
QString costlySelect()
{
    QStringList items;
    for (int i = 0; i < 10; ++i)
        items.append(u"t%1:tasks(projects(teams(name)))"_s.arg(i));
    return items.join(u',');
}

} // namespace

// What one read may cost the server: its statements stop at a deadline
// (57014, on the reader pool and on the writing connection alike), its answer
// has a byte budget (54000), a written text a length (22001), and a select
// holds a bounded tree of embedded rows (PGRST100).
class TestReadLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void slowReadsAreStopped_data();
    void slowReadsAreStopped();
    void answersHaveAByteBudget();
    void writtenTextsHaveALength();
    void embedsAreBounded_data();
    void embedsAreBounded();

private:
    // Writes a team, a project, a task of it and 1,000 time entries on the task.
    void seed(HttpTestClient& client, const TestUser& user);

    // The entries are written under a deadline far beyond what the insert needs
    // even under the sanitizers on a busy machine, then read by servers with a
    // tight one on the same data file.
    TestServer m_seeded{{u"--statement-timeout-seconds"_s, u"300"_s}};
    std::unique_ptr<TestServer> m_pooled;
    std::unique_ptr<TestServer> m_writerOnly;
    TestUser m_reader;
    // A server of its own with a small byte budget.
    TestServer m_budgeted{{u"--max-answer-bytes"_s, u"1048576"_s}};
    std::unique_ptr<HttpTestClient> m_client;
    TestUser m_user;
    QString m_task;
};

void TestReadLimits::initTestCase()
{
    QVERIFY2(m_seeded.start(), qPrintable(m_seeded.errorString()));
    {
        HttpTestClient client(m_seeded);
        m_reader = client.signUp(u"reader@example.com"_s);
        QVERIFY(!m_reader.token.isEmpty());
        seed(client, m_reader);
    }
    m_seeded.stop();
    // One server at a time serves a data file: the second reads a copy.
    const QString copy = m_seeded.folder() + u"/writer-only.db"_s;
    QVERIFY(QFile::copy(m_seeded.dataFile(), copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    const QStringList deadline{u"--statement-timeout-seconds"_s, u"0.01"_s};
    m_pooled = std::make_unique<TestServer>(QStringList{u"--data"_s, m_seeded.dataFile()} + deadline);
    m_writerOnly = std::make_unique<TestServer>(QStringList{u"--data"_s, copy} + deadline +
                                                QStringList{u"--read-connections"_s, u"0"_s});
    QVERIFY2(m_pooled->start(), qPrintable(m_pooled->errorString()));
    QVERIFY2(m_writerOnly->start(), qPrintable(m_writerOnly->errorString()));

    QVERIFY2(m_budgeted.start(), qPrintable(m_budgeted.errorString()));
    m_client = std::make_unique<HttpTestClient>(m_budgeted);
    m_user = m_client->signUp(u"limited@example.com"_s);
    QVERIFY(!m_user.token.isEmpty());
    const HttpReply project = m_client->post(u"projects"_s, m_user, QJsonObject{{u"name"_s, u"P"_s}});
    QCOMPARE(project.status, 201);
    const HttpReply task =
        m_client->post(u"tasks"_s, m_user,
                       QJsonObject{{u"project_id"_s, project.row().value(u"id"_s)}, {u"title"_s, u"T"_s}});
    QCOMPARE(task.status, 201);
    m_task = task.row().value(u"id"_s).toString();
}

void TestReadLimits::seed(HttpTestClient& client, const TestUser& user)
{
    const HttpReply team = client.post(u"teams"_s, user, QJsonObject{{u"name"_s, u"T"_s}});
    QCOMPARE(team.status, 201);
    const HttpReply project = client.post(
        u"projects"_s, user, QJsonObject{{u"name"_s, u"P"_s}, {u"team_id"_s, team.row().value(u"id"_s)}});
    QCOMPARE(project.status, 201);
    const QString projectId = project.row().value(u"id"_s).toString();
    const HttpReply task =
        client.post(u"tasks"_s, user, QJsonObject{{u"project_id"_s, projectId}, {u"title"_s, u"Task"_s}});
    QCOMPARE(task.status, 201);
    QJsonArray entries;
    for (int i = 0; i < 1000; ++i) {
        const QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(i) * 60);
        entries.append(QJsonObject{{u"task_id"_s, task.row().value(u"id"_s)},
                                   {u"project_id"_s, projectId},
                                   {u"started_at"_s, start.toString(Qt::ISODate)},
                                   {u"ended_at"_s, start.addSecs(60).toString(Qt::ISODate)},
                                   {u"duration_seconds"_s, 60}});
    }
    QCOMPARE(client.post(u"time_entries"_s, user, entries).status, 201);
}

void TestReadLimits::slowReadsAreStopped_data()
{
    QTest::addColumn<bool>("pooled");
    QTest::newRow("on the reader pool") << true;
    QTest::newRow("on the writing connection") << false;
}

void TestReadLimits::slowReadsAreStopped()
{
    QFETCH(bool, pooled);
    HttpTestClient client(pooled ? *m_pooled : *m_writerOnly);
    const HttpReply slow = client.get(u"time_entries?select="_s + costlySelect(), m_reader);
    QCOMPARE(slow.status, 500);
    QCOMPARE(slow.code(), u"57014"_s);
    QCOMPARE(slow.message(), u"canceling statement due to statement timeout"_s);
    // The connection that ran it serves the next read. That read is of the one project:
    // an entry read gathers its rows through temporary tables, whose memory costs the
    // sanitized server nearly the whole 10 ms of processor time on a busy machine.
    for (int read = 0; read < 8; ++read)
        QCOMPARE(client.get(u"projects?select=id"_s, m_reader).rows().size(), 1);
}

void TestReadLimits::answersHaveAByteBudget()
{
    const QString long400k(400 * 1024, u'd');
    const HttpReply written =
        m_client->patch(u"tasks?id=eq."_s + m_task, m_user, QJsonObject{{u"description"_s, long400k}});
    QCOMPARE(written.status, 200);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m_client
                     ->post(u"tasks"_s, m_user,
                            QJsonObject{{u"project_id"_s, written.row().value(u"project_id"_s)},
                                        {u"title"_s, u"Long %1"_s.arg(i)},
                                        {u"description"_s, long400k}})
                     .status,
                 201);
    }
    const HttpReply whole = m_client->get(u"tasks?select=description"_s, m_user);
    QCOMPARE(whole.status, 500);
    QCOMPARE(whole.code(), u"54000"_s);
    QVERIFY2(whole.message().contains(u"1048576 bytes"_s), qPrintable(whole.message()));
    QCOMPARE(m_client->get(u"tasks?select=description&limit=2"_s, m_user).rows().size(), 2);
    QCOMPARE(m_client->get(u"tasks?select=id"_s, m_user).rows().size(), 4);
}

void TestReadLimits::writtenTextsHaveALength()
{
    const QString tooLong(4 * 1024 * 1024 + 1, u'x');
    const HttpReply refused =
        m_client->patch(u"tasks?id=eq."_s + m_task, m_user, QJsonObject{{u"description"_s, tooLong}});
    QCOMPARE(refused.status, 400);
    QCOMPARE(refused.code(), u"22001"_s);
    const HttpReply title =
        m_client->patch(u"tasks?id=eq."_s + m_task, m_user, QJsonObject{{u"title"_s, QString(501, u't')}});
    QCOMPARE(title.status, 400);
    QCOMPARE(title.code(), u"23514"_s);
    // A pair of surrogates counts as one character, as Postgres counts them.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QCOMPARE(
        m_client->patch(u"tasks?id=eq."_s + m_task, m_user, QJsonObject{{u"title"_s, emoji.repeated(500)}})
            .status,
        200);
}

void TestReadLimits::embedsAreBounded_data()
{
    QTest::addColumn<QString>("select");
    QString wide = u"id"_s;
    for (int i = 0; i < 33; ++i)
        wide += u",t%1:tasks(id)"_s.arg(i);
    QTest::newRow("too many") << wide;
    QTest::newRow("too deep") << u"id,"_s + QString(2000, u'a').replace(u"a"_s, u"tasks("_s);
}

void TestReadLimits::embedsAreBounded()
{
    QFETCH(QString, select);
    const HttpReply refused = m_client->get(u"time_entries?select="_s + select, m_user);
    QCOMPARE(refused.status, 400);
    QCOMPARE(refused.code(), u"PGRST100"_s);
}

VORNELO_TEST_GUILESS_MAIN(TestReadLimits)
#include "tst_readlimits.moc"
