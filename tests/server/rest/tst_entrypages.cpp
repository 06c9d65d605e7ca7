#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QTest>
#include <QUrl>

// Time entries read in pages, by offset and by keyset ("ended_at" and "id"
// below the last row), from the table and from the unbilled view: every
// reader gets exactly the rows of the whole read, in order, and none of
// anyone else's, whatever the page size.
class TestEntryPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void keysetValuesMayBeQuoted();

private:
    struct Entry
    {
        QString id;
        QString endedAt;
    };

    QString insertId(const QString& table, const TestUser& user, const QJsonObject& row);
    void addEntry(const TestUser& user, const QString& project, const QString& task, int endHour,
                  QStringList& into);
    const TestUser& reader(const QString& name) const;
    // The ids of the whole read, newest end first, then by id.
    QStringList wholeRead(const QString& table, const TestUser& user);
    QStringList pagedRead(const QString& table, const TestUser& user, int pageSize, bool byKeyset);

    TestServer m_server;
    std::unique_ptr<HttpTestClient> m_client;
    TestUser m_owner;
    TestUser m_member;
    TestUser m_stranger;
    QStringList m_ownersTeamEntries;
    QStringList m_ownersPrivateEntries;
    QStringList m_membersEntries;
    QStringList m_strangersEntries;
    QString m_billedEntry;
};

QString TestEntryPages::insertId(const QString& table, const TestUser& user, const QJsonObject& row)
{
    const HttpReply reply = m_client->post(table, user, row);
    if (reply.status != 201)
        qWarning() << table << reply.status << reply.body;
    return reply.row().value(QStringLiteral("id")).toString();
}

void TestEntryPages::addEntry(const TestUser& user, const QString& project, const QString& task, int endHour,
                              QStringList& into)
{
    // Many entries end at the same hour, so that pages break between equal ends.
    const QString end = QStringLiteral("2026-11-02T%1:00:00Z").arg(endHour, 2, 10, QLatin1Char('0'));
    const QString start = QStringLiteral("2026-11-02T%1:%2:00Z")
                              .arg(endHour - 1, 2, 10, QLatin1Char('0'))
                              .arg(into.size() % 60, 2, 10, QLatin1Char('0'));
    into.append(insertId(QStringLiteral("time_entries"), user,
                         {{QStringLiteral("task_id"), task},
                          {QStringLiteral("project_id"), project},
                          {QStringLiteral("started_at"), start},
                          {QStringLiteral("ended_at"), end},
                          {QStringLiteral("duration_seconds"), 3600}}));
}

void TestEntryPages::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_client = std::make_unique<HttpTestClient>(m_server);
    m_owner = m_client->signUp(QStringLiteral("owner@example.com"));
    m_member = m_client->signUp(QStringLiteral("member@example.com"));
    m_stranger = m_client->signUp(QStringLiteral("stranger@example.com"));
    const QString team = insertId(
        QStringLiteral("teams"), m_owner,
        {{QStringLiteral("owner_id"), m_owner.id}, {QStringLiteral("name"), QStringLiteral("Studio")}});
    const HttpReply invited = m_client->rpc(QStringLiteral("invite_team_member_by_email"), m_owner,
                                            {{QStringLiteral("team_id_param"), team},
                                             {QStringLiteral("invitee_email"), m_member.email},
                                             {QStringLiteral("member_role"), QStringLiteral("editor")}});
    QCOMPARE(invited.json().value(QStringLiteral("status")).toString(), QStringLiteral("invited"));
    QCOMPARE(m_client->acceptInvitation(team, m_member).rows().size(), 1);

    const auto project = [&](const TestUser& user, const QJsonObject& row) {
        return insertId(QStringLiteral("projects"), user, row);
    };
    const auto task = [&](const TestUser& user, const QString& projectId) {
        return insertId(
            QStringLiteral("tasks"), user,
            {{QStringLiteral("project_id"), projectId}, {QStringLiteral("title"), QStringLiteral("Work")}});
    };
    const QString shared = project(
        m_owner, {{QStringLiteral("name"), QStringLiteral("Shared")}, {QStringLiteral("team_id"), team}});
    const QString privateProject = project(m_owner, {{QStringLiteral("name"), QStringLiteral("Private")}});
    const QString strangers = project(m_stranger, {{QStringLiteral("name"), QStringLiteral("Elsewhere")}});
    const QString sharedTask = task(m_owner, shared);
    const QString privateTask = task(m_owner, privateProject);
    const QString strangersTask = task(m_stranger, strangers);
    QVERIFY(!sharedTask.isEmpty() && !privateTask.isEmpty() && !strangersTask.isEmpty());

    for (int i = 0; i < 5; ++i) {
        const int hour = 10 + i % 3;
        addEntry(m_owner, shared, sharedTask, hour, m_ownersTeamEntries);
        addEntry(m_owner, privateProject, privateTask, hour, m_ownersPrivateEntries);
        addEntry(m_member, shared, sharedTask, hour, m_membersEntries);
        addEntry(m_stranger, strangers, strangersTask, hour, m_strangersEntries);
    }
    QVERIFY(!m_ownersTeamEntries.contains(QString()) && !m_ownersPrivateEntries.contains(QString()) &&
            !m_membersEntries.contains(QString()) && !m_strangersEntries.contains(QString()));

    m_billedEntry = m_ownersPrivateEntries.first();
    const QString invoice =
        insertId(QStringLiteral("invoices"), m_owner, {{QStringLiteral("number"), QStringLiteral("P-1")}});
    QCOMPARE(m_client
                 ->post(QStringLiteral("invoice_entries"), m_owner,
                        QJsonObject{{QStringLiteral("invoice_id"), invoice},
                                    {QStringLiteral("time_entry_id"), m_billedEntry}})
                 .status,
             201);
}

const TestUser& TestEntryPages::reader(const QString& name) const
{
    if (name == QStringLiteral("owner"))
        return m_owner;
    if (name == QStringLiteral("member"))
        return m_member;
    return m_stranger;
}

QStringList TestEntryPages::wholeRead(const QString& table, const TestUser& user)
{
    const HttpReply reply =
        m_client->get(table + QStringLiteral("?select=id,ended_at&order=ended_at.desc,id.desc"), user);
    QStringList ids;
    for (const QJsonValue& row : reply.rows())
        ids.append(row.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

QStringList TestEntryPages::pagedRead(const QString& table, const TestUser& user, int pageSize, bool byKeyset)
{
    QStringList ids;
    std::optional<Entry> last;
    for (int page = 0; page < 100; ++page) {
        QString path =
            table + QStringLiteral("?select=id,ended_at&order=ended_at.desc,id.desc&limit=%1").arg(pageSize);
        if (!byKeyset) {
            path += QStringLiteral("&offset=%1").arg(ids.size());
        } else if (last) {
            const QString end = QString::fromLatin1(QUrl::toPercentEncoding(last->endedAt));
            path += QStringLiteral("&ended_at=lte.%1&or=(ended_at.lt.%2,and(ended_at.eq.%2,id.lt.%3))")
                        .arg(end, QStringLiteral("%22") + end + QStringLiteral("%22"), last->id);
        }
        const HttpReply reply = m_client->get(path, user);
        if (reply.status != 200) {
            qWarning() << path << reply.status << reply.body;
            return {};
        }
        const QJsonArray rows = reply.rows();
        for (const QJsonValue& row : rows) {
            ids.append(row.toObject().value(QStringLiteral("id")).toString());
            last = Entry{ids.last(), row.toObject().value(QStringLiteral("ended_at")).toString()};
        }
        if (rows.size() < pageSize)
            return ids;
    }
    return {};
}

void TestEntryPages::pages_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<bool>("byKeyset");

    for (const char* table : {"time_entries", "unbilled_time_entries"}) {
        for (const char* name : {"owner", "member", "stranger"}) {
            for (const int pageSize : {1, 3, 4}) {
                for (const bool byKeyset : {false, true}) {
                    QTest::addRow("%s, %s, pages of %d, %s", table, name, pageSize,
                                  byKeyset ? "by keyset" : "by offset")
                        << QString::fromLatin1(table) << QString::fromLatin1(name) << pageSize << byKeyset;
                }
            }
        }
    }
}

void TestEntryPages::pages()
{
    QFETCH(QString, table);
    QFETCH(QString, reader);
    QFETCH(int, pageSize);
    QFETCH(bool, byKeyset);

    QStringList expected;
    if (reader == QStringLiteral("owner"))
        expected = m_ownersTeamEntries + m_ownersPrivateEntries + m_membersEntries;
    else if (reader == QStringLiteral("member"))
        expected = m_ownersTeamEntries + m_membersEntries;
    else
        expected = m_strangersEntries;
    if (table == QStringLiteral("unbilled_time_entries"))
        expected.removeAll(m_billedEntry);

    const QStringList whole = wholeRead(table, this->reader(reader));
    QStringList found = whole;
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
    QCOMPARE(pagedRead(table, this->reader(reader), pageSize, byKeyset), whole);
}

void TestEntryPages::keysetValuesMayBeQuoted()
{
    // The same bound, plain and in double quotes, with the offset of the
    // stored text ("+00:00") spelled out.
    const QString plain = QStringLiteral("time_entries?select=id&or=(ended_at.lt.2026-11-02T11:00:00%2B00:00,"
                                         "ended_at.eq.2026-11-02T12:00:00Z)");
    const QString quoted =
        QStringLiteral("time_entries?select=id&or=(ended_at.lt.%222026-11-02T11:00:00%2B00:00%22,"
                       "ended_at.eq.%222026-11-02T12:00:00Z%22)");
    const HttpReply plainReply = m_client->get(plain, m_stranger);
    const HttpReply quotedReply = m_client->get(quoted, m_stranger);
    QCOMPARE(plainReply.status, 200);
    QCOMPARE(quotedReply.rows(), plainReply.rows());
    // Entries 0 and 3 end at 10:00, 2 at 12:00.
    QCOMPARE(plainReply.rows().size(), 3);
}

VORNELO_TEST_GUILESS_MAIN(TestEntryPages)
#include "tst_entrypages.moc"
