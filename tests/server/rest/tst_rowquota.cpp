#include "support/HttpTestClient.h"
#include "support/ServerDataFile.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each task description takes 60,000 bytes of a quota of 200,000.
const QString rowQuotaDescription = QString(60000, u'x');

QJsonObject rowQuotaTask(const QString& projectId, const QString& description)
{
    return {{u"project_id"_s, projectId}, {u"title"_s, u"Large"_s}, {u"description"_s, description}};
}

} // namespace

// Rows count against an account's quota as stored objects do.
class RowQuotaTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesPastTheQuotaAreRefused();
    void deletesGiveTheBytesBack();

private:
    QString newProject(const TestUser& user);
    qint64 rowBytesOf(const TestUser& user) const;

    TestServer m_server{{u"--row-bytes-per-user"_s, u"200000"_s}};
    std::unique_ptr<HttpTestClient> m_client;
};

void RowQuotaTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_client = std::make_unique<HttpTestClient>(m_server);
}

QString RowQuotaTest::newProject(const TestUser& user)
{
    const HttpReply project = m_client->post(u"projects"_s, user, QJsonObject{{u"name"_s, u"Quota"_s}});
    return project.rows().isEmpty() ? QString() : project.rows().first().toObject().value(u"id"_s).toString();
}

qint64 RowQuotaTest::rowBytesOf(const TestUser& user) const
{
    return ServerDataFile(m_server.dataFile())
        .count(u"SELECT bytes FROM account_row_bytes WHERE user_id = ?1"_s, user.id);
}

void RowQuotaTest::writesPastTheQuotaAreRefused()
{
    const TestUser writer = m_client->signUp(u"quota-writer@example.test"_s);
    const QString project = newProject(writer);
    QVERIFY(!project.isEmpty());
    QString firstTask;
    for (int i = 0; i < 3; ++i) {
        const HttpReply written =
            m_client->post(u"tasks"_s, writer, rowQuotaTask(project, rowQuotaDescription));
        QCOMPARE(written.status, 201);
        if (firstTask.isEmpty()) {
            firstTask = written.rows().first().toObject().value(u"id"_s).toString();
        }
    }

    const HttpReply refused = m_client->post(u"tasks"_s, writer, rowQuotaTask(project, rowQuotaDescription));
    QCOMPARE(refused.status, 413);
    QCOMPARE(refused.code(), u"54000"_s);
    QVERIFY(refused.message().contains(u"row quota"_s));
    const HttpReply grown = m_client->patch(u"tasks?id=eq."_s + firstTask, writer,
                                            QJsonObject{{u"description"_s, rowQuotaDescription.repeated(2)}});
    QCOMPARE(grown.status, 413);
    QCOMPARE(m_client->get(u"tasks?select=id&project_id=eq."_s + project, writer).rows().size(), 3);

    // Shrinking passes over the quota, and so does every other account.
    const HttpReply shrunk =
        m_client->patch(u"tasks?id=eq."_s + firstTask, writer, QJsonObject{{u"description"_s, u"short"_s}});
    QCOMPARE(shrunk.status, 200);
    const TestUser other = m_client->signUp(u"quota-other@example.test"_s);
    QCOMPARE(m_client->post(u"tasks"_s, other, rowQuotaTask(newProject(other), rowQuotaDescription)).status,
             201);
    // The room freed by the shrinking is the writer's again.
    QCOMPARE(m_client->post(u"tasks"_s, writer, rowQuotaTask(project, rowQuotaDescription)).status, 201);
}

void RowQuotaTest::deletesGiveTheBytesBack()
{
    const TestUser writer = m_client->signUp(u"quota-deleter@example.test"_s);
    const qint64 before = rowBytesOf(writer);
    QVERIFY(before > 0); // the profile

    // An invoice and its lines, deleted together; then a project with its tasks.
    const HttpReply invoice =
        m_client->post(u"invoices"_s, writer, QJsonObject{{u"number"_s, u"2026-0001"_s}});
    QCOMPARE(invoice.status, 201);
    const QString invoiceId = invoice.rows().first().toObject().value(u"id"_s).toString();
    QJsonArray lines;
    for (int i = 0; i < 2; ++i) {
        lines.append(QJsonObject{
            {u"invoice_id"_s, invoiceId}, {u"title"_s, u"Work"_s}, {u"description"_s, rowQuotaDescription}});
    }
    QCOMPARE(m_client->post(u"invoice_lines"_s, writer, lines).status, 201);
    const QString project = newProject(writer);
    QCOMPARE(m_client->post(u"tasks"_s, writer, rowQuotaTask(project, rowQuotaDescription)).status, 201);
    QVERIFY(rowBytesOf(writer) > before + 3 * 60000);

    QCOMPARE(m_client->remove(u"invoices?id=eq."_s + invoiceId, writer).rows().size(), 1);
    QCOMPARE(m_client->remove(u"projects?id=eq."_s + project, writer).rows().size(), 1);
    QCOMPARE(rowBytesOf(writer), before);

    // The count is kept across a restart.
    QCOMPARE(m_client->post(u"tasks"_s, writer, rowQuotaTask(newProject(writer), u"kept"_s)).status, 201);
    const qint64 counted = rowBytesOf(writer);
    m_server.stop();
    QVERIFY(m_server.start());
    QCOMPARE(rowBytesOf(writer), counted);
    m_client = std::make_unique<HttpTestClient>(m_server);
}

VORNELO_TEST_GUILESS_MAIN(RowQuotaTest)
#include "tst_rowquota.moc"
