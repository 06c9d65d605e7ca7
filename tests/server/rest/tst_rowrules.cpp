/*
 * Seeds a temporary database with five users, one team and two projects, then asks
 * RowRules::canRead() whether a user may read a row. The rows in question are JSON objects built
 * by hand, and the tasks, entries and trips among them are never inserted, so a verdict can rest
 * only on the row's own values and the seeded tables. Both test functions query through the
 * context that initTestCase() builds, which Qt Test runs first. None of the cases writes to the
 * database, so they can share it in any order.
 */
#include "core/Database.h"
#include "core/ServerContext.h"
#include "rest/RestSchema.h"
#include "rest/RowRules.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The roles come from the seed data: owner owns the team and both projects, editor and viewer are
// accepted members, invitee has a membership whose accepted_at is NULL, and stranger has an
// account but no tie to the team.
const QString owner = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString editor = QStringLiteral("22222222-2222-4222-8222-222222222222");
const QString viewer = QStringLiteral("33333333-3333-4333-8333-333333333333");
const QString stranger = QStringLiteral("44444444-4444-4444-8444-444444444444");
const QString invitee = QStringLiteral("55555555-5555-4555-8555-555555555555");
const QString team = QStringLiteral("aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa");
// Both projects get the same user_id and differ in team_id, so whatever a team member sees of one
// but not the other comes from the team.
const QString teamProject = QStringLiteral("bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb");
const QString ownProject = QStringLiteral("cccccccc-cccc-4ccc-8ccc-cccccccccccc");

} // namespace

// Which rows the realtime feed may hand to whom: the read rule of each table,
// asked for rows as the change bus carries them (also rows already deleted).
class TestRowRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void canRead_data();
    void canRead();
    void refusesUnknownTablesAndOddRows();

private:
    // Members are destroyed in reverse order: first the context, which was built on the database,
    // then the database, and last the folder that holds its file. Moving the folder down would
    // delete it under an open database.
    QTemporaryDir m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ServerContext> m_context;
};

void TestRowRules::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_db = std::make_unique<Database>(m_folder.filePath(QStringLiteral("rules.db")));
    m_context = std::make_unique<ServerContext>(ServerOptions{}, *m_db);
    // The insert into this table further down names no columns, so it depends on there being
    // exactly these two in this order.
    m_db->execute(QStringLiteral(
        "CREATE TABLE auth_users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE)"));
    RestSchema::create(*m_db);
    m_db->execute(QStringLiteral("INSERT INTO auth_users VALUES ('%1', 'owner@example.com'), "
                                 "('%2', 'editor@example.com'), ('%3', 'viewer@example.com'), "
                                 "('%4', 'stranger@example.com'), ('%5', 'invitee@example.com')")
                      .arg(owner, editor, viewer, stranger, invitee));
    m_db->execute(QStringLiteral("INSERT INTO teams (id, owner_id, name) VALUES ('%1', '%2', 'Studio')")
                      .arg(team, owner));
    // The invitee gets the role of an editor with accepted_at left NULL, so a refusal in the cases
    // can only stem from the missing acceptance and not from a lesser role.
    m_db->execute(
        QStringLiteral("INSERT INTO team_members (team_id, user_id, email, role, accepted_at) VALUES "
                       "('%1', '%2', 'editor@example.com', 'editor', '2026-01-02T00:00:00.000000+00:00'), "
                       "('%1', '%3', 'viewer@example.com', 'viewer', '2026-01-02T00:00:00.000000+00:00'), "
                       "('%1', '%4', 'invitee@example.com', 'editor', NULL)")
            .arg(team, editor, viewer, invitee));
    m_db->execute(QStringLiteral("INSERT INTO projects (id, user_id, team_id, name) VALUES "
                                 "('%1', '%2', '%3', 'Shared'), ('%4', '%2', NULL, 'Own')")
                      .arg(teamProject, owner, team, ownProject));
}

void TestRowRules::canRead_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("readable");

    // The creator is the editor, so the owner and the viewer can reach this task only through its
    // project's team, not through user_id.
    const QJsonObject teamTask{{QStringLiteral("id"), QStringLiteral("dddddddd-dddd-4ddd-8ddd-dddddddddddd")},
                               {QStringLiteral("user_id"), editor},
                               {QStringLiteral("project_id"), teamProject},
                               {QStringLiteral("title"), QStringLiteral("Draw")}};
    // The project has no team. The nested object under attachments makes sure that a value which
    // is neither text nor number does not upset the verdict.
    const QJsonObject ownTask{{QStringLiteral("id"), QStringLiteral("eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee")},
                              {QStringLiteral("user_id"), owner},
                              {QStringLiteral("project_id"), ownProject},
                              {QStringLiteral("attachments"), QJsonObject{{QStringLiteral("_position"), 1}}}};
    // No project with this id is seeded, which is how a task looks once its project is gone. Only
    // user_id is left to decide by, so the creator still reads it and the editor does not.
    const QJsonObject goneProjectTask{
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("project_id"), QStringLiteral("ffffffff-ffff-4fff-8fff-ffffffffffff")}};
    QTest::newRow("team task, owner") << "tasks" << teamTask << owner << true;
    QTest::newRow("team task, editor") << "tasks" << teamTask << editor << true;
    QTest::newRow("team task, viewer") << "tasks" << teamTask << viewer << true;
    QTest::newRow("team task, stranger") << "tasks" << teamTask << stranger << false;
    QTest::newRow("team task, invitee who has not accepted") << "tasks" << teamTask << invitee << false;
    QTest::newRow("own task, owner") << "tasks" << ownTask << owner << true;
    // Being in a team with the project's owner gives nothing here, because the project itself has
    // a NULL team_id.
    QTest::newRow("own task, team member") << "tasks" << ownTask << editor << false;
    QTest::newRow("task of a deleted project, its creator") << "tasks" << goneProjectTask << owner << true;
    QTest::newRow("task of a deleted project, other") << "tasks" << goneProjectTask << editor << false;

    const QJsonObject teamRow{{QStringLiteral("id"), teamProject},
                              {QStringLiteral("user_id"), owner},
                              {QStringLiteral("team_id"), team}};
    QTest::newRow("team project, viewer") << "projects" << teamRow << viewer << true;
    QTest::newRow("team project, stranger") << "projects" << teamRow << stranger << false;
    QTest::newRow("team project, invitee who has not accepted") << "projects" << teamRow << invitee << false;

    const QJsonObject studio{{QStringLiteral("id"), team}, {QStringLiteral("owner_id"), owner}};
    // A pending invitee may see the team itself, though the cases above refuse its projects and
    // tasks.
    QTest::newRow("team, invitee who has not accepted") << "teams" << studio << invitee << true;
    QTest::newRow("team, stranger") << "teams" << studio << stranger << false;
    // This membership is accepted, so the refusal for the invitee depends on the reader's own
    // pending state and not on the state of the row.
    const QJsonObject viewersMembership{
        {QStringLiteral("team_id"), team},
        {QStringLiteral("user_id"), viewer},
        {QStringLiteral("accepted_at"), QStringLiteral("2026-01-02T00:00:00Z")}};
    QTest::newRow("membership, teammate") << "team_members" << viewersMembership << editor << true;
    QTest::newRow("membership, invitee who has not accepted")
        << "team_members" << viewersMembership << invitee << false;
    // A pending membership goes whole to its invitee only: to the team it would name the account.
    const QJsonObject invitation{{QStringLiteral("team_id"), team},
                                 {QStringLiteral("user_id"), invitee},
                                 {QStringLiteral("accepted_at"), QJsonValue::Null}};
    QTest::newRow("invitation, its invitee") << "team_members" << invitation << invitee << true;
    QTest::newRow("invitation, team owner") << "team_members" << invitation << owner << false;
    QTest::newRow("invitation, teammate") << "team_members" << invitation << editor << false;

    const QJsonObject ownersProfile{{QStringLiteral("id"), owner},
                                    {QStringLiteral("display_name"), QStringLiteral("O")}};
    QTest::newRow("profile, its user") << "profiles" << ownersProfile << owner << true;
    // Sharing a team does not open a profile to the other members.
    QTest::newRow("profile, teammate") << "profiles" << ownersProfile << editor << false;

    // The viewer has no access to this project, so the entry can be read in two separate ways: by
    // its user through user_id, and by the project's owner through project_id.
    const QJsonObject entry{{QStringLiteral("user_id"), viewer}, {QStringLiteral("project_id"), ownProject}};
    QTest::newRow("entry, its user") << "time_entries" << entry << viewer << true;
    QTest::newRow("entry, project owner") << "time_entries" << entry << owner << true;
    QTest::newRow("entry, stranger") << "time_entries" << entry << stranger << false;

    // With a null project there is no path from the trip to a team, so the team owner is refused
    // although the trip's user is a member.
    const QJsonObject trip{{QStringLiteral("user_id"), editor},
                           {QStringLiteral("project_id"), QJsonValue::Null}};
    QTest::newRow("trip, its user") << "trips" << trip << editor << true;
    QTest::newRow("trip without project, team owner") << "trips" << trip << owner << false;
}

void TestRowRules::canRead()
{
    QFETCH(QString, table);
    QFETCH(QJsonObject, row);
    QFETCH(QString, user);
    QFETCH(bool, readable);
    // The user comes before the table and the row in this call, unlike the column order of the
    // test data.
    QCOMPARE(RowRules::canRead(*m_context, user, table, row), readable);
}

void TestRowRules::refusesUnknownTablesAndOddRows()
{
    const QJsonObject row{{QStringLiteral("user_id"), owner}};
    // The table exists and the row names the asking user, so the refusal has to come from the
    // table's name.
    QVERIFY(!RowRules::canRead(*m_context, owner, QStringLiteral("auth_users"), row));
    // The same row under a readable table is still refused when no user id is given.
    QVERIFY(!RowRules::canRead(*m_context, QString(), QStringLiteral("trips"), row));
    // Keys that are no plain column names never reach the statement.
    const QJsonObject odd{{QStringLiteral("user_id\" FROM x; --"), owner}};
    QVERIFY(!RowRules::canRead(*m_context, owner, QStringLiteral("trips"), odd));
    // An empty row holds nothing to decide by, and that counts as a refusal.
    QVERIFY(!RowRules::canRead(*m_context, owner, QStringLiteral("trips"), QJsonObject{}));
}

// The class is defined in a .cpp file, so the moc output has to be included after it; without that
// the code Q_OBJECT declares would have no definition.
VORNELO_TEST_GUILESS_MAIN(TestRowRules)
#include "tst_rowrules.moc"
