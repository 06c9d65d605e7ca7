/*
 * Runs the REST interface of a test server over HTTP as several signed-up users and checks which
 * rows each may read, write or delete. initTestCase() builds one shared world of accounts, teams,
 * projects and a task, and the later tests work on it through m_client with the ids kept in the
 * members. Several tests change that world for those after them, so the order in which the slots
 * are declared is part of the design. Table-driven tests write placeholder words in paths and
 * bodies, which are swapped for real ids just before sending. Answers are judged by HTTP status,
 * by SQLSTATE code and by the number of rows returned.
 */
#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

namespace {

// Builds the expected row for a QCOMPARE from JSON text. Text that does not parse yields an empty
// object instead of an error, so a typo here shows up as a failed comparison.
QJsonObject restTeamsObject(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Row rules between users over HTTP: a team with an owner, an editor and a
// viewer, a stranger outside it, invitations with their limits, and the
// invoice procedures (numbers, voiding) with what voiding releases.
class TestRestTeams : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() first and then the other slots in the order they are declared
    // here, feeding each test from the slot of the same name that ends in _data. Moving a slot
    // changes what the shared team looks like when it runs: invite() leaves a pending invitation
    // that memberships() works on, and refusedWritesChangeNothing() inspects what access()
    // attempted.
    void initTestCase();
    void newTeamHasItsOwnerAsMember();
    void invite_data();
    void invite();
    void teamIsFullAtTenMembers();
    void invitationIsPendingUntilAccepted();
    void invitationBoundsFollowTheirSettings();
    void access_data();
    void access();
    void refusedWritesChangeNothing();
    void memberships_data();
    void memberships();
    void hiddenAndMissingRowsAnswerAlike_data();
    void hiddenAndMissingRowsAnswerAlike();
    void entryWriterComesFromTheToken();
    void invoiceNumbers();
    void voidingReleasesEntriesAndTrips();
    void deletingCascades();
    void deletionsKeepBilledAndOthersHours_data();
    void deletionsKeepBilledAndOthersHours();

private:
    QString insertId(const QString& table, const TestUser& user, const QJsonObject& row);
    const TestUser& user(const QString& name) const;
    QString placeholders(QString text) const;

    // The client is built from the server, and members are destroyed in reverse order, so
    // declaring the server first makes the client go before it.
    TestServer m_server;
    std::unique_ptr<HttpTestClient> m_client;
    // The owner, editor and viewer share m_team, the latter two by accepted invitation. The
    // stranger is kept out of it throughout. The newcomer stays outside until invite() leaves it
    // with an invitation that no test accepts.
    TestUser m_owner;
    TestUser m_editor;
    TestUser m_viewer;
    TestUser m_stranger;
    TestUser m_newcomer;
    QString m_team;
    // The stranger and the editor each own a team of their own. These serve as targets for moving
    // rows into a team where the caller has no say, or out of the shared one.
    QString m_strangersTeam;
    QString m_editorsTeam;
    QString m_teamProject;
    // This project belongs to the owner and has no team, so it stands for a row the other users
    // must not see. access() shares it with the team and takes it back within two neighbouring
    // data rows.
    QString m_ownProject;
    QString m_teamTask;
};

// Posts one row as the given user and returns the id the server gave it. Any status but 201 only
// logs a warning and does not fail the test; the id then normally comes back empty, so callers
// that depend on it check for emptiness or fail in a later comparison.
QString TestRestTeams::insertId(const QString& table, const TestUser& user, const QJsonObject& row)
{
    const HttpReply reply = m_client->post(table, user, row);
    if (reply.status != 201) {
        qWarning() << table << reply.status << reply.body;
    }
    return reply.row().value(QStringLiteral("id")).toString();
}

// Maps the names used in the data tables to accounts. Every name not listed falls through to the
// stranger, so a misspelt name in a table runs with the stranger's rights instead of stopping the
// test. The returned reference points to a member and stays valid as long as the test object does.
const TestUser& TestRestTeams::user(const QString& name) const
{
    if (name == QStringLiteral("owner")) {
        return m_owner;
    }
    if (name == QStringLiteral("editor")) {
        return m_editor;
    }
    if (name == QStringLiteral("viewer")) {
        return m_viewer;
    }
    if (name == QStringLiteral("newcomer")) {
        return m_newcomer;
    }
    return m_stranger;
}

QString TestRestTeams::placeholders(QString text) const
{
    // Longer words go before the shorter ones they contain. With TEAM replaced first, TEAM_PROJECT
    // would turn into the team's id followed by _PROJECT. In the same way STRANGERS_TEAM has to go
    // before both TEAM and STRANGER, and EDITORS_TEAM before both TEAM and EDITOR. A new word
    // needs its place in this chain by the same rule.
    return text.replace(QStringLiteral("TEAM_PROJECT"), m_teamProject)
        .replace(QStringLiteral("OWN_PROJECT"), m_ownProject)
        .replace(QStringLiteral("TEAM_TASK"), m_teamTask)
        .replace(QStringLiteral("STRANGERS_TEAM"), m_strangersTeam)
        .replace(QStringLiteral("EDITORS_TEAM"), m_editorsTeam)
        .replace(QStringLiteral("TEAM"), m_team)
        .replace(QStringLiteral("OWNER"), m_owner.id)
        .replace(QStringLiteral("EDITOR"), m_editor.id)
        .replace(QStringLiteral("VIEWER"), m_viewer.id)
        .replace(QStringLiteral("STRANGER"), m_stranger.id)
        .replace(QStringLiteral("NEWCOMER"), m_newcomer.id)
        .replace(QStringLiteral("NOW"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
}

void TestRestTeams::initTestCase()
{
    // A failed check here returns at once, and Qt Test then skips all the test functions, so none
    // of them runs against a half-built world.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_client = std::make_unique<HttpTestClient>(m_server);
    m_owner = m_client->signUp(QStringLiteral("owner@example.com"));
    m_editor = m_client->signUp(QStringLiteral("editor@example.com"));
    m_viewer = m_client->signUp(QStringLiteral("viewer@example.com"));
    m_stranger = m_client->signUp(QStringLiteral("stranger@example.com"));
    m_newcomer = m_client->signUp(QStringLiteral("newcomer@example.com"));
    for (const TestUser* account : {&m_owner, &m_editor, &m_viewer, &m_stranger, &m_newcomer}) {
        QVERIFY(!account->id.isEmpty());
    }
    // This team names its owner explicitly, while the next two leave owner_id out and get the
    // caller as owner. Both forms are accepted; newTeamHasItsOwnerAsMember() checks the second one
    // and also that naming somebody else is refused.
    m_team = insertId(
        QStringLiteral("teams"), m_owner,
        {{QStringLiteral("owner_id"), m_owner.id}, {QStringLiteral("name"), QStringLiteral("Studio")}});
    m_strangersTeam =
        insertId(QStringLiteral("teams"), m_stranger, {{QStringLiteral("name"), QStringLiteral("Other")}});
    m_editorsTeam =
        insertId(QStringLiteral("teams"), m_editor, {{QStringLiteral("name"), QStringLiteral("Side")}});
    // Both members join the way a real user would: the owner invites by address, then the invitee
    // accepts with its own token. The invitation alone would not do, since a pending member sees
    // none of the team's projects or tasks.
    for (const auto& [member, role] : {std::pair{&m_editor, "editor"}, std::pair{&m_viewer, "viewer"}}) {
        const HttpReply invited = m_client->rpc(QStringLiteral("invite_team_member_by_email"), m_owner,
                                                {{QStringLiteral("team_id_param"), m_team},
                                                 {QStringLiteral("invitee_email"), member->email},
                                                 {QStringLiteral("member_role"), QLatin1String(role)}});
        QCOMPARE(invited.json().value(QStringLiteral("status")).toString(), QStringLiteral("invited"));
        // Accepting answers with the changed membership. One row means the invitation was found
        // and accepted; zero would mean that nothing matched.
        QCOMPARE(m_client->acceptInvitation(m_team, *member).rows().size(), 1);
    }
    m_teamProject =
        insertId(QStringLiteral("projects"), m_owner,
                 {{QStringLiteral("name"), QStringLiteral("Shared")}, {QStringLiteral("team_id"), m_team}});
    m_ownProject =
        insertId(QStringLiteral("projects"), m_owner, {{QStringLiteral("name"), QStringLiteral("Private")}});
    // The task hangs on the team project, so the project's id has to exist first. Its title "Plan"
    // and its owner are compared again in refusedWritesChangeNothing(), so no test before that one
    // may successfully change either.
    m_teamTask = insertId(
        QStringLiteral("tasks"), m_owner,
        {{QStringLiteral("project_id"), m_teamProject}, {QStringLiteral("title"), QStringLiteral("Plan")}});
    // insertId() only warns when an insert fails, so the ids are checked here. An empty id would
    // otherwise end up in filters such as id=eq. and make later failures hard to read.
    QVERIFY(!m_teamProject.isEmpty() && !m_ownProject.isEmpty() && !m_teamTask.isEmpty());
}

void TestRestTeams::newTeamHasItsOwnerAsMember()
{
    // The team was created without any request for a membership, so the one row found here was
    // added by the server along with the team. Reading it as the stranger also shows that an owner
    // sees its own membership with the user_id filled in.
    const HttpReply members = m_client->get(
        QStringLiteral("team_members?select=user_id,email,role&team_id=eq.") + m_strangersTeam, m_stranger);
    QCOMPARE(members.status, 200);
    QCOMPARE(members.rows().size(), 1);
    // The parentheses around the braced list matter: the preprocessor splits macro arguments at
    // commas inside braces, but not at those inside parentheses.
    QCOMPARE(members.row(), QJsonObject({{QStringLiteral("user_id"), m_stranger.id},
                                         {QStringLiteral("email"), m_stranger.email},
                                         {QStringLiteral("role"), QStringLiteral("owner")}}));
    const HttpReply forged = m_client->post(QStringLiteral("teams"), m_stranger,
                                            QJsonObject{{QStringLiteral("owner_id"), m_owner.id},
                                                        {QStringLiteral("name"), QStringLiteral("Forged")}});
    // 42501 is the SQLSTATE for insufficient privilege, and the tests here expect it together with
    // status 403. A caller cannot found a team in another user's name.
    QCOMPARE(forged.status, 403);
    QCOMPARE(forged.code(), QStringLiteral("42501"));
}

void TestRestTeams::invite_data()
{
    QTest::addColumn<QString>("inviter");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("status");
    // The rows run in order against the shared team. All but the last leave its members as they
    // were; the last one leaves a pending membership for the newcomer, which memberships() later
    // tries to accept from the wrong accounts.
    QTest::addColumn<QString>("outcome"); // the answer's status, or the error code
    QTest::newRow("viewer may not invite") << "viewer"
                                           << "newcomer@example.com"
                                           << "viewer" << 403 << "42501";
    QTest::newRow("stranger may not invite") << "stranger"
                                             << "newcomer@example.com"
                                             << "viewer" << 403 << "42501";
    QTest::newRow("editor may not make owners") << "editor"
                                                << "newcomer@example.com"
                                                << "owner" << 403 << "42501";
    // A role outside the known set is a malformed value and not a missing right. It therefore
    // gives 400 with 22P02, the SQLSTATE for invalid text representation, even though the owner
    // may invite.
    QTest::newRow("unknown role") << "owner"
                                  << "newcomer@example.com"
                                  << "admin" << 400 << "22P02";
    QTest::newRow("no account") << "owner"
                                << "nobody@example.com"
                                << "viewer" << 200 << "no_account";
    QTest::newRow("already a member") << "owner"
                                      << "  Editor@Example.COM "
                                      << "viewer" << 200 << "already_member";
    QTest::newRow("editor invites") << "editor"
                                    << "newcomer@example.com"
                                    << "viewer" << 200 << "invited";
}

void TestRestTeams::invite()
{
    QFETCH(QString, inviter);
    QFETCH(QString, email);
    QFETCH(QString, role);
    QFETCH(int, status);
    QFETCH(QString, outcome);
    const HttpReply reply = m_client->rpc(QStringLiteral("invite_team_member_by_email"), user(inviter),
                                          {{QStringLiteral("team_id_param"), m_team},
                                           {QStringLiteral("invitee_email"), email},
                                           {QStringLiteral("member_role"), role}});
    QCOMPARE(reply.status, status);
    // For a refusal the outcome column holds the SQLSTATE. For status 200 it holds the status word
    // in the answer, so "no_account" and "already_member" count as successful calls that invited
    // nobody.
    if (status != 200) {
        QCOMPARE(reply.code(), outcome);
        return;
    }
    const QJsonObject answer = reply.json();
    QCOMPARE(answer.value(QStringLiteral("status")).toString(), outcome);
    // An address never turns into an account's id.
    QVERIFY(answer.contains(QStringLiteral("user_id")) && answer.value(QStringLiteral("user_id")).isNull());
    if (outcome == QStringLiteral("no_account")) {
        return;
    }
    // For "already_member" the table's address cannot be used in the filter below, because it is
    // written with spaces and capitals. The stored address is taken from the account instead.
    const QString invitee = outcome == QStringLiteral("invited") ? m_newcomer.email : m_editor.email;
    // The row is looked up by address because a pending membership shows its team a null user_id,
    // so a filter on the id would be of no use to the owner here.
    const HttpReply member = m_client->get(
        QStringLiteral("team_members?select=role&team_id=eq.%1&email=eq.%2").arg(m_team, invitee), m_owner);
    // A new invitation carries the role asked for. An existing member keeps its own: the table
    // asks for viewer, and the row must still say editor.
    QCOMPARE(member.row().value(QStringLiteral("role")).toString(),
             outcome == QStringLiteral("invited") ? role : QStringLiteral("editor"));
}

// Uses a founder and a team of its own, so that filling the team does not block invitations into
// m_team in other tests.
void TestRestTeams::teamIsFullAtTenMembers()
{
    const TestUser founder = m_client->signUp(QStringLiteral("founder@example.com"));
    const QString team =
        insertId(QStringLiteral("teams"), founder, {{QStringLiteral("name"), QStringLiteral("Full")}});
    QJsonObject invitation{{QStringLiteral("team_id_param"), team},
                           {QStringLiteral("member_role"), QStringLiteral("viewer")}};
    for (int i = 1; i <= 10; ++i) {
        const QString email = QStringLiteral("member%1@example.com").arg(i);
        QVERIFY(!m_client->signUp(email).id.isEmpty());
        // insert() overwrites the value under an existing key, so one object serves all ten calls
        // with only the address changing.
        invitation.insert(QStringLiteral("invitee_email"), email);
        const HttpReply reply =
            m_client->rpc(QStringLiteral("invite_team_member_by_email"), founder, invitation);
        // Nobody accepts in this loop, so pending invitations must count towards the limit. Calls
        // 1 to 9 bring the team from one row to ten, and call 10 would make eleven.
        if (i < 10) {
            QCOMPARE(reply.json().value(QStringLiteral("status")).toString(), QStringLiteral("invited"));
        } else {
            // The founder and nine members make ten.
            QCOMPARE(reply.status, 400);
            // 23514 is the SQLSTATE for a check violation. It is shared with the bound on open
            // invitations tested below, so the message is checked as well to tell which limit was
            // hit.
            QCOMPARE(reply.code(), QStringLiteral("23514"));
            QVERIFY(reply.message().contains(QStringLiteral("member limit")));
        }
    }
    // Counts the founder and the nine pending members. The refused tenth invitation must not have
    // left a row behind.
    QCOMPARE(m_client->get(QStringLiteral("team_members?select=user_id&team_id=eq.") + team, founder)
                 .rows()
                 .size(),
             10);
}

void TestRestTeams::invitationBoundsFollowTheirSettings()
{
    // Starts a second server with bounds low enough to reach in a few calls: two open invitations
    // per inviter, and one decline to stop an inviter. The shared server does not get these
    // options, so the other tests can invite without running into them.
    TestServer server({QStringLiteral("--open-invitations-per-inviter"), QStringLiteral("2"),
                       QStringLiteral("--declines-that-stop-an-inviter"), QStringLiteral("1")});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser inviter = client.signUp(QStringLiteral("inviter@example.com"));
    QList<TestUser> invitees;
    for (int i = 1; i <= 3; ++i) {
        invitees.append(client.signUp(QStringLiteral("invitee%1@example.com").arg(i)));
    }
    const HttpReply team = client.post(QStringLiteral("teams"), inviter,
                                       QJsonObject{{QStringLiteral("name"), QStringLiteral("Bounded")}});
    // insertId() posts through m_client to the shared server, so this test creates its team and
    // reads the id by hand.
    QCOMPARE(team.rows().size(), 1);
    const QString teamId = team.rows().at(0).toObject().value(QStringLiteral("id")).toString();
    QVERIFY(!teamId.isEmpty());
    const auto invite = [&](const TestUser& invitee) {
        return client.rpc(QStringLiteral("invite_team_member_by_email"), inviter,
                          {{QStringLiteral("team_id_param"), teamId},
                           {QStringLiteral("invitee_email"), invitee.email},
                           {QStringLiteral("member_role"), QStringLiteral("viewer")}});
    };
    // The first two invitations use up the bound of two, and the third is refused while both are
    // still unanswered.
    QCOMPARE(invite(invitees[0]).status, 200);
    QCOMPARE(invite(invitees[1]).status, 200);
    const HttpReply third = invite(invitees[2]);
    QCOMPARE(third.status, 400);
    QCOMPARE(third.code(), QStringLiteral("23514"));

    // An answer makes room; a decline stops the inviter for that invitee only.
    QCOMPARE(client.acceptInvitation(teamId, invitees[0]).rows().size(), 1);
    // Declining has no call of its own: the invitee deletes its pending membership. With invitee 1
    // accepted and invitee 2 gone, the open count falls from two to none, so inviting the third
    // now works.
    const HttpReply declined = client.remove(
        QStringLiteral("team_members?team_id=eq.%1&user_id=eq.%2").arg(teamId, invitees[1].id), invitees[1]);
    QCOMPARE(declined.rows().size(), 1);
    QCOMPARE(invite(invitees[2]).status, 200);
    // Only one invitation is open at this point, so the bound of two cannot be the cause of this
    // refusal. The single recorded decline is, and the message has to say so.
    const HttpReply again = invite(invitees[1]);
    QCOMPARE(again.status, 400);
    QVERIFY(again.message().contains(QStringLiteral("declined")));
}

// Follows one invitation from being sent to being accepted, looking at it from both sides. The
// invitee leaves again at the end, so later tests find the shared team without it.
void TestRestTeams::invitationIsPendingUntilAccepted()
{
    const TestUser invitee = m_client->signUp(QStringLiteral("invitee@example.com"));
    QVERIFY(!invitee.id.isEmpty());
    const HttpReply invited = m_client->rpc(QStringLiteral("invite_team_member_by_email"), m_owner,
                                            {{QStringLiteral("team_id_param"), m_team},
                                             {QStringLiteral("invitee_email"), invitee.email},
                                             {QStringLiteral("member_role"), QStringLiteral("editor")}});
    QCOMPARE(invited.json().value(QStringLiteral("status")).toString(), QStringLiteral("invited"));
    // The team sees the invitation by its address, not whose account it is.
    const QString invitationRow =
        QStringLiteral("team_members?select=user_id,accepted_at&team_id=eq.%1&email=eq.%2")
            .arg(m_team, invitee.email);
    const QJsonObject pending = m_client->get(invitationRow, m_owner).row();
    // A column left out of the answer would read as undefined, not as null. The column must be
    // present and explicitly empty.
    QVERIFY(pending.contains(QStringLiteral("accepted_at")) &&
            pending.value(QStringLiteral("accepted_at")).isNull());
    QVERIFY(pending.contains(QStringLiteral("user_id")) && pending.value(QStringLiteral("user_id")).isNull());
    // The invitee does get its own id in the very row where the owner got null. It needs that id
    // to address its membership.
    QCOMPARE(m_client->get(invitationRow, invitee).row().value(QStringLiteral("user_id")).toString(),
             invitee.id);

    // Pending: the invitation and its team show, nothing else of the team does.
    const auto visible = [&](const QString& path) { return m_client->get(path, invitee).rows().size(); };
    QCOMPARE(visible(QStringLiteral("teams?select=name&id=eq.") + m_team), 1);
    // The team already has several members, but a pending invitee sees one row, its own. After
    // acceptance the same query must return more than one.
    QCOMPARE(visible(QStringLiteral("team_members?select=user_id&team_id=eq.") + m_team), 1);
    QCOMPARE(visible(QStringLiteral("projects?select=id&id=eq.") + m_teamProject), 0);
    QCOMPARE(visible(QStringLiteral("tasks?select=id&id=eq.") + m_teamTask), 0);
    QCOMPARE(visible(QStringLiteral("profiles?select=id&id=eq.") + m_owner.id), 0);
    // Reading too early gives an empty list, but writing too early is refused outright. The
    // invitation is for an editor, so the 403 comes from its being pending and not from the role.
    QCOMPARE(m_client
                 ->post(QStringLiteral("tasks"), invitee,
                        QJsonObject{{QStringLiteral("project_id"), m_teamProject},
                                    {QStringLiteral("title"), QStringLiteral("Too early")}})
                 .status,
             403);

    QCOMPARE(m_client->acceptInvitation(m_team, invitee).rows().size(), 1);
    const QJsonObject accepted = m_client->get(invitationRow, m_owner).row();
    QVERIFY(!accepted.value(QStringLiteral("accepted_at")).isNull());
    QCOMPARE(accepted.value(QStringLiteral("user_id")).toString(), invitee.id);
    QCOMPARE(visible(QStringLiteral("projects?select=id&id=eq.") + m_teamProject), 1);
    QVERIFY(visible(QStringLiteral("team_members?select=user_id&team_id=eq.") + m_team) > 1);
    // Teammates still see each other only through their memberships.
    QCOMPARE(visible(QStringLiteral("profiles?select=id&id=eq.") + m_owner.id), 0);
    // A member may delete its own membership, and the one row answered confirms it was removed.
    // Without this step an extra editor would stay in the shared team.
    QCOMPARE(m_client
                 ->remove(QStringLiteral("team_members?team_id=eq.%1&user_id=eq.%2").arg(m_team, invitee.id),
                          invitee)
                 .rows()
                 .size(),
             1);
}

void TestRestTeams::access_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // The table shows two kinds of refusal. If the caller may not touch the existing row, PATCH
    // and DELETE match nothing and answer 200 with zero rows. If the row is within reach but the
    // new content is not allowed, or an insert is not allowed, the answer is 403 and the column
    // holds -1.
    QTest::addColumn<int>("rows"); // rows answered, or -1 for an error

    QTest::newRow("viewer reads the team project")
        << "viewer" << QByteArray("GET") << "projects?id=eq.TEAM_PROJECT" << QByteArray() << 200 << 1;
    QTest::newRow("viewer reads the team task")
        << "viewer" << QByteArray("GET") << "tasks?id=eq.TEAM_TASK" << QByteArray() << 200 << 1;
    QTest::newRow("member cannot read a private project")
        << "editor" << QByteArray("GET") << "projects?id=eq.OWN_PROJECT" << QByteArray() << 200 << 0;
    QTest::newRow("stranger reads nothing of the team")
        << "stranger" << QByteArray("GET") << "tasks?project_id=eq.TEAM_PROJECT" << QByteArray() << 200 << 0;
    QTest::newRow("stranger cannot list members")
        << "stranger" << QByteArray("GET") << "team_members?team_id=eq.TEAM" << QByteArray() << 200 << 0;
    // The filter names three accounts on purpose. By now the team also holds the newcomer's
    // pending row from invite(), which would make an unfiltered count four.
    QTest::newRow("viewer lists members")
        << "viewer" << QByteArray("GET") << "team_members?team_id=eq.TEAM&user_id=in.(OWNER,EDITOR,VIEWER)"
        << QByteArray() << 200 << 3;
    QTest::newRow("member cannot read a teammate's profile")
        << "viewer" << QByteArray("GET") << "profiles?id=eq.OWNER" << QByteArray() << 200 << 0;
    QTest::newRow("stranger cannot read a profile")
        << "stranger" << QByteArray("GET") << "profiles?id=eq.OWNER" << QByteArray() << 200 << 0;
    QTest::newRow("viewer's update is refused quietly")
        << "viewer" << QByteArray("PATCH") << "tasks?id=eq.TEAM_TASK" << QByteArray(R"({"title":"Viewer"})")
        << 200 << 0;
    QTest::newRow("viewer's delete is refused quietly")
        << "viewer" << QByteArray("DELETE") << "tasks?id=eq.TEAM_TASK" << QByteArray() << 200 << 0;
    // Changes only the description, because refusedWritesChangeNothing() compares the title
    // afterwards and expects "Plan".
    QTest::newRow("editor updates a team task")
        << "editor" << QByteArray("PATCH") << "tasks?id=eq.TEAM_TASK"
        << QByteArray(R"({"description":"by the editor"})") << 200 << 1;
    QTest::newRow("editor cannot delete the team project")
        << "editor" << QByteArray("DELETE") << "projects?id=eq.TEAM_PROJECT" << QByteArray() << 200 << 0;
    QTest::newRow("editor adds a task")
        << "editor" << QByteArray("POST") << "tasks"
        << QByteArray(R"({"project_id":"TEAM_PROJECT","title":"Editor's"})") << 201 << 1;
    QTest::newRow("viewer cannot add a task")
        << "viewer" << QByteArray("POST") << "tasks"
        << QByteArray(R"({"project_id":"TEAM_PROJECT","title":"Viewer's"})") << 403 << -1;
    QTest::newRow("stranger cannot add to another's project")
        << "stranger" << QByteArray("POST") << "tasks"
        << QByteArray(R"({"project_id":"OWN_PROJECT","title":"x"})") << 403 << -1;
    QTest::newRow("insert in another's name")
        << "editor" << QByteArray("POST") << "tasks"
        << QByteArray(R"({"user_id":"OWNER","project_id":"TEAM_PROJECT","title":"x"})") << 403 << -1;
    // The editor may update this task, as an earlier row shows, so the filter matches. What is
    // refused is the result, a task in another user's name, hence 403 and not an empty 200.
    QTest::newRow("update into another's name") << "editor" << QByteArray("PATCH") << "tasks?id=eq.TEAM_TASK"
                                                << QByteArray(R"({"user_id":"VIEWER"})") << 403 << -1;
    // Here the editor cannot update the project at all, so the answer is zero rows, although the
    // editor owns the target team. Compare the owner's move into a foreign team below: there the
    // row is within reach and the target is not, which gives 403.
    QTest::newRow("editor cannot move a team project to another team")
        << "editor" << QByteArray("PATCH") << "projects?id=eq.TEAM_PROJECT"
        << QByteArray(R"({"team_id":"EDITORS_TEAM"})") << 200 << 0;
    QTest::newRow("editor cannot take a team project private")
        << "editor" << QByteArray("PATCH") << "projects?id=eq.TEAM_PROJECT"
        << QByteArray(R"({"team_id":null})") << 200 << 0;
    // This row and the next belong together. The first really shares the private project and the
    // second undoes it, so later tests find the project without a team again.
    QTest::newRow("owner shares a private project")
        << "owner" << QByteArray("PATCH") << "projects?id=eq.OWN_PROJECT"
        << QByteArray(R"({"team_id":"TEAM"})") << 200 << 1;
    QTest::newRow("owner takes it private again")
        << "owner" << QByteArray("PATCH") << "projects?id=eq.OWN_PROJECT" << QByteArray(R"({"team_id":null})")
        << 200 << 1;
    QTest::newRow("move a project into a foreign team")
        << "owner" << QByteArray("PATCH") << "projects?id=eq.OWN_PROJECT"
        << QByteArray(R"({"team_id":"STRANGERS_TEAM"})") << 403 << -1;
    QTest::newRow("stranger logs time on a team task")
        << "stranger" << QByteArray("POST") << "time_entries"
        << QByteArray(
               R"({"task_id":"TEAM_TASK","project_id":"TEAM_PROJECT","started_at":"2026-12-01T09:00:00Z",
                         "ended_at":"2026-12-01T10:00:00Z","duration_seconds":3600})")
        << 403 << -1;
    // Profiles are closed to teammates for writing as well as reading, so the owner's profile does
    // not match for the editor and the update quietly touches nothing.
    QTest::newRow("profile of someone else") << "editor" << QByteArray("PATCH") << "profiles?id=eq.OWNER"
                                             << QByteArray(R"({"display_name":"Mallory"})") << 200 << 0;
    QTest::newRow("own profile") << "editor" << QByteArray("PATCH") << "profiles?id=eq.EDITOR"
                                 << QByteArray(R"({"display_name":"Eddie","onboarding":{"role":"designer"},
                                                   "onboarding_complete":true})")
                                 << 200 << 1;
}

void TestRestTeams::access()
{
    QFETCH(QString, who);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, rows);
    // Placeholders are filled in here and not in access_data(), through the same function for the
    // path and the body. The body is turned into text for that and back into UTF-8 for sending.
    const HttpReply reply = m_client->sendRows(method, placeholders(path), user(who),
                                               placeholders(QString::fromUtf8(body)).toUtf8());
    QCOMPARE(reply.status, status);
    // Every refusal in the table shares one code, so -1 is enough to ask for it. Otherwise the
    // count tells a write that took effect from one that matched nothing.
    if (rows < 0) {
        QCOMPARE(reply.code(), QStringLiteral("42501"));
    } else {
        QCOMPARE(reply.rows().size(), rows);
    }
}

// Reads back what access() tried to change, so it has to run after it. An answer with zero rows or
// a 403 says what the caller was told; this test checks what was stored.
void TestRestTeams::refusedWritesChangeNothing()
{
    // The viewer tried to set the title to "Viewer" and the editor tried to hand the task to the
    // viewer. Both columns must still hold what initTestCase() wrote.
    const HttpReply task =
        m_client->get(QStringLiteral("tasks?select=title,user_id&id=eq.") + m_teamTask, m_owner);
    QCOMPARE(task.row(), QJsonObject({{QStringLiteral("title"), QStringLiteral("Plan")},
                                      {QStringLiteral("user_id"), m_owner.id}}));
    const HttpReply project =
        m_client->get(QStringLiteral("projects?select=team_id&id=eq.") + m_ownProject, m_owner);
    // isNull() is false for an undefined value, so this also fails if the project is missing. It
    // shows that the move into the stranger's team was not stored and that the brief sharing was
    // undone.
    QVERIFY(project.row().value(QStringLiteral("team_id")).isNull());
    const HttpReply shared =
        m_client->get(QStringLiteral("projects?select=team_id&id=eq.") + m_teamProject, m_owner);
    // The editor tried to move this project to its own team and to set its team to null; both
    // would show here.
    QCOMPARE(shared.row().value(QStringLiteral("team_id")).toString(), m_team);
    QCOMPARE(
        m_client->get(QStringLiteral("projects?select=id&id=eq.") + m_teamProject, m_owner).rows().size(), 1);
    // The refused inserts used the titles "Viewer's" and "x". They aimed at the team project and
    // the owner's private one, and the owner can read the tasks of both, so a row that slipped in
    // would be found.
    QCOMPARE(m_client->get(QStringLiteral("tasks?select=id&title=in.(Viewer's,x)"), m_owner).rows().size(),
             0);
}

// Attacks on memberships, in order: every refused write is decided on the
// rows as they were before it, and changes nothing.
void TestRestTeams::memberships_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("result"); // the error code, or the number of rows answered

    // Used as the path by several rows for different callers, so those cases differ only in who
    // asks and what they send.
    const QString viewersRow = QStringLiteral("team_members?team_id=eq.TEAM&user_id=eq.VIEWER");
    QTest::newRow("stranger makes itself owner of a foreign team")
        << "stranger" << QByteArray("POST") << "team_members"
        << QByteArray(
               R"({"team_id":"TEAM","user_id":"STRANGER","email":"stranger@example.com","role":"owner"})")
        << 403 << "42501";
    QTest::newRow("stranger enrols itself as a viewer")
        << "stranger" << QByteArray("POST") << "team_members"
        << QByteArray(R"({"team_id":"TEAM","user_id":"STRANGER","email":"stranger@example.com"})") << 403
        << "42501";
    QTest::newRow("viewer raises its own role") << "viewer" << QByteArray("PATCH") << viewersRow
                                                << QByteArray(R"({"role":"owner"})") << 403 << "42501";
    QTest::newRow("editor raises its own role")
        << "editor" << QByteArray("PATCH") << "team_members?team_id=eq.TEAM&user_id=eq.EDITOR"
        << QByteArray(R"({"role":"owner"})") << 403 << "42501";
    // The editor owns the source team, so it has full say over the row it starts from. The move
    // must still fail because of the team the row would end up in.
    QTest::newRow("owner of one team moves its membership into a foreign team")
        << "editor" << QByteArray("PATCH") << "team_members?team_id=eq.EDITORS_TEAM&user_id=eq.EDITOR"
        << QByteArray(R"({"team_id":"STRANGERS_TEAM"})") << 403 << "42501";
    QTest::newRow("owner hands a membership to another user")
        << "owner" << QByteArray("PATCH") << viewersRow << QByteArray(R"({"user_id":"STRANGER"})") << 403
        << "42501";
    // The row is selected by address because the owner sees no user_id on a pending membership.
    // The owner does reach the row, so the refusal is a 403 about who may accept.
    QTest::newRow("owner accepts in the invitee's place")
        << "owner" << QByteArray("PATCH") << "team_members?team_id=eq.TEAM&email=eq.newcomer@example.com"
        << QByteArray(R"({"accepted_at":"NOW"})") << 403 << "42501";
    // The stranger cannot see the newcomer's membership, so the filter matches nothing and the
    // answer is an empty 200. The owner's attempt above reaches the row and gets 403 for the same
    // body.
    QTest::newRow("stranger accepts someone else's invitation")
        << "stranger" << QByteArray("PATCH") << "team_members?team_id=eq.TEAM&user_id=eq.NEWCOMER"
        << QByteArray(R"({"accepted_at":"NOW"})") << 200 << "0";
    QTest::newRow("editor makes an owner")
        << "editor" << QByteArray("POST") << "team_members"
        << QByteArray(
               R"({"team_id":"TEAM","user_id":"STRANGER","email":"stranger@example.com","role":"owner"})")
        << 403 << "42501";
    QTest::newRow("editor promotes a viewer to owner") << "editor" << QByteArray("PATCH") << viewersRow
                                                       << QByteArray(R"({"role":"owner"})") << 403 << "42501";
    QTest::newRow("editor demotes the owner")
        << "editor" << QByteArray("PATCH") << "team_members?team_id=eq.TEAM&user_id=eq.OWNER"
        << QByteArray(R"({"role":"viewer"})") << 200 << "0";
    QTest::newRow("viewer adds a member")
        << "viewer" << QByteArray("POST") << "team_members"
        << QByteArray(R"({"team_id":"TEAM","user_id":"STRANGER","email":"stranger@example.com"})") << 403
        << "42501";
    // An owner may add a member, but only as an invitation. Sending accepted_at along would skip
    // the invitee's consent, so the whole insert is refused.
    QTest::newRow("owner adds a member who has already accepted")
        << "owner" << QByteArray("POST") << "team_members"
        << QByteArray(
               R"({"team_id":"TEAM","user_id":"STRANGER","email":"stranger@example.com","accepted_at":"NOW"})")
        << 403 << "42501";
    // The owner has the right to add members, so the request gets as far as the reference to the
    // account. 23503 is the SQLSTATE for a foreign key violation, answered as 409.
    QTest::newRow("owner adds an account that does not exist")
        << "owner" << QByteArray("POST") << "team_members"
        << QByteArray(
               R"({"team_id":"TEAM","user_id":"00000000-0000-4000-8000-000000000000","email":"x@example.com"})")
        << 409 << "23503";
    // An editor may change roles below owner. The next row puts the viewer back, because the rows
    // after it and later tests rely on that account being a viewer.
    QTest::newRow("editor makes a viewer an editor")
        << "editor" << QByteArray("PATCH") << viewersRow << QByteArray(R"({"role":"editor"})") << 200 << "1";
    QTest::newRow("owner makes the viewer a viewer again")
        << "owner" << QByteArray("PATCH") << viewersRow << QByteArray(R"({"role":"viewer"})") << 200 << "1";
    // From here to the end the rows form one story: the viewer leaves, fails to return as owner,
    // loses sight of the project, is invited again, accepts and sees the project again. They
    // cannot be reordered or run singly, and they leave the team as it was.
    QTest::newRow("viewer leaves the team")
        << "viewer" << QByteArray("DELETE") << viewersRow << QByteArray() << 200 << "1";
    QTest::newRow("former viewer comes back as owner")
        << "viewer" << QByteArray("POST") << "team_members"
        << QByteArray(R"({"team_id":"TEAM","user_id":"VIEWER","email":"viewer@example.com","role":"owner"})")
        << 403 << "42501";
    QTest::newRow("former viewer reads no team project")
        << "viewer" << QByteArray("GET") << "projects?id=eq.TEAM_PROJECT" << QByteArray() << 200 << "0";
    QTest::newRow("owner invites the viewer again")
        << "owner" << QByteArray("POST") << "team_members"
        << QByteArray(R"({"team_id":"TEAM","user_id":"VIEWER","email":"viewer@example.com"})") << 201 << "1";
    // The invitee may set accepted_at on its own row, but not together with a new role. The
    // refusal must cover the whole update, since the next row accepts the same invitation and
    // expects it to be still open.
    QTest::newRow("invitee accepts and raises its role at once")
        << "viewer" << QByteArray("PATCH") << viewersRow
        << QByteArray(R"({"accepted_at":"NOW","role":"owner"})") << 403 << "42501";
    QTest::newRow("invitee accepts") << "viewer" << QByteArray("PATCH") << viewersRow
                                     << QByteArray(R"({"accepted_at":"NOW"})") << 200 << "1";
    QTest::newRow("viewer reads the team project again")
        << "viewer" << QByteArray("GET") << "projects?id=eq.TEAM_PROJECT" << QByteArray() << 200 << "1";
}

void TestRestTeams::memberships()
{
    QFETCH(QString, who);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, result);
    const HttpReply reply = m_client->sendRows(method, placeholders(path), user(who),
                                               placeholders(QString::fromUtf8(body)).toUtf8());
    QCOMPARE(reply.status, status);
    // The result column is text so that it can hold either a code or a count. Below 400 the number
    // of rows is turned into text for the comparison, as in "0" for an update that matched
    // nothing.
    if (status >= 400) {
        QCOMPARE(reply.code(), result);
    } else {
        QCOMPARE(QString::number(reply.rows().size()), result);
    }
    // The team keeps its one owner, and nobody outside it got in.
    const HttpReply members =
        m_client->get(QStringLiteral("team_members?select=user_id,role&team_id=eq.") + m_team, m_owner);
    for (const QJsonValue& member : members.rows()) {
        const QString id = member.toObject().value(QStringLiteral("user_id")).toString();
        QVERIFY(id != m_stranger.id);
        // Compares two truth values, so it fails both when somebody else holds the role owner and
        // when the owner has lost it. The newcomer's pending row passes: its user_id is null and
        // reads as an empty string, and its role is viewer, so both sides are false.
        QCOMPARE(member.toObject().value(QStringLiteral("role")).toString() == QStringLiteral("owner"),
                 id == m_owner.id);
    }
}

// Rows a caller may not see answer as rows that do not exist: no status,
// code or message tells them apart.
void TestRestTeams::hiddenAndMissingRowsAnswerAlike_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("hidden");
    QTest::addColumn<QByteArray>("missing");

    // A well-formed id that belongs to no row, so the request is not turned away for bad syntax.
    // The raw strings around it close the JSON quotes, giving for example
    // {"project_id":"00000000-0000-4000-8000-000000000000","title":"x"}.
    const QByteArray missingId = "00000000-0000-4000-8000-000000000000";
    QTest::newRow("task in a project") << "tasks" << QByteArray(R"({"project_id":"OWN_PROJECT","title":"x"})")
                                       << QByteArray(R"({"project_id":")" + missingId + R"(","title":"x"})");
    QTest::newRow("project in a team")
        << "projects" << QByteArray(R"({"team_id":"STRANGERS_TEAM","name":"x"})")
        << QByteArray(R"({"team_id":")" + missingId + R"(","name":"x"})");
    // EDITORS_INVOICE and OWNERS_ENTRY stand for rows created while the test runs. The fill step
    // of the test replaces them, since placeholders() does not know them.
    QTest::newRow("invoice link to an invoiced entry")
        << "invoice_entries"
        << QByteArray(R"({"invoice_id":"EDITORS_INVOICE","time_entry_id":"OWNERS_ENTRY"})")
        << QByteArray(R"({"invoice_id":"EDITORS_INVOICE","time_entry_id":")" + missingId + R"("})");
}

// Sends the same insert twice as the editor, once pointing to a row that exists but is hidden and
// once to an id that does not exist, and requires the same answer. Otherwise a caller could find
// out which ids exist by trying them.
void TestRestTeams::hiddenAndMissingRowsAnswerAlike()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, hidden);
    QFETCH(QByteArray, missing);
    // The owner's private entry sits on an invoice of the owner's; the editor has an invoice of its own.
    const QString ownTask = insertId(
        QStringLiteral("tasks"), m_owner,
        {{QStringLiteral("project_id"), m_ownProject}, {QStringLiteral("title"), QStringLiteral("Billed")}});
    const QString entry = insertId(QStringLiteral("time_entries"), m_owner,
                                   {{QStringLiteral("task_id"), ownTask},
                                    {QStringLiteral("project_id"), m_ownProject},
                                    {QStringLiteral("started_at"), QStringLiteral("2026-10-01T09:00:00Z")},
                                    {QStringLiteral("ended_at"), QStringLiteral("2026-10-01T10:00:00Z")},
                                    {QStringLiteral("duration_seconds"), 3600}});
    // This set-up is repeated for every data row. The row's name is part of the invoice number, so
    // the invoices of different rows do not share one.
    const QString ownersInvoice = insertId(
        QStringLiteral("invoices"), m_owner,
        {{QStringLiteral("number"), QStringLiteral("H-1 ") + QLatin1String(QTest::currentDataTag())}});
    // Puts the entry on an invoice first, so that the answer to the editor must not give away that
    // the entry is already billed either.
    QCOMPARE(m_client
                 ->post(QStringLiteral("invoice_entries"), m_owner,
                        QJsonObject{{QStringLiteral("invoice_id"), ownersInvoice},
                                    {QStringLiteral("time_entry_id"), entry}})
                 .status,
             201);
    const QString editorsInvoice = insertId(
        QStringLiteral("invoices"), m_editor,
        {{QStringLiteral("number"), QStringLiteral("H-2 ") + QLatin1String(QTest::currentDataTag())}});
    // The two local words must go first. placeholders() would otherwise find EDITOR inside
    // EDITORS_INVOICE and OWNER inside OWNERS_ENTRY and put account ids in the middle of them. The
    // body is taken by value because replace() changes it in place.
    const auto fill = [&](QByteArray body) {
        return placeholders(QString::fromUtf8(body.replace("EDITORS_INVOICE", editorsInvoice.toUtf8())
                                                  .replace("OWNERS_ENTRY", entry.toUtf8())))
            .toUtf8();
    };

    const HttpReply forHidden = m_client->sendRows("POST", table, m_editor, fill(hidden));
    const HttpReply forMissing = m_client->sendRows("POST", table, m_editor, fill(missing));
    // The expected refusal is fixed here, as two equal answers alone would also pass if both
    // requests failed for some unrelated reason. An unknown id must give 403 too, and not the 409
    // for a broken reference that memberships() sees.
    QCOMPARE(forHidden.status, 403);
    QCOMPARE(forHidden.code(), QStringLiteral("42501"));
    QCOMPARE(forMissing.status, forHidden.status);
    // Compares the whole JSON answer, so a difference in the message or in any detail fails the
    // test just as a different code would.
    QCOMPARE(forMissing.json(), forHidden.json());
}

// The editor claims in the body that the owner logged the time. The server must ignore both
// logged_by columns and fill them from the caller's account, on insert as well as on update.
void TestRestTeams::entryWriterComesFromTheToken()
{
    const HttpReply written =
        m_client->post(QStringLiteral("time_entries"), m_editor,
                       QJsonObject{{QStringLiteral("task_id"), m_teamTask},
                                   {QStringLiteral("project_id"), m_teamProject},
                                   {QStringLiteral("started_at"), QStringLiteral("2026-09-01T09:00:00Z")},
                                   {QStringLiteral("ended_at"), QStringLiteral("2026-09-01T09:30:00Z")},
                                   {QStringLiteral("duration_seconds"), 1800},
                                   {QStringLiteral("logged_by_user_id"), m_owner.id},
                                   {QStringLiteral("logged_by_email"), m_owner.email}});
    // The forged columns are overridden and not refused, so the insert succeeds and the difference
    // shows only in the row returned.
    QCOMPARE(written.status, 201);
    const QJsonObject writer{{QStringLiteral("logged_by_user_id"), m_editor.id},
                             {QStringLiteral("logged_by_email"), m_editor.email}};
    QCOMPARE(written.row().value(QStringLiteral("logged_by_user_id")),
             writer.value(QStringLiteral("logged_by_user_id")));
    QCOMPARE(written.row().value(QStringLiteral("logged_by_email")),
             writer.value(QStringLiteral("logged_by_email")));

    const QString entry = written.row().value(QStringLiteral("id")).toString();
    // The select list cuts the answer down to the two writer columns, so the whole row can be
    // compared with the expected one. A row must come back, which means the update ran and only
    // left the forged address out.
    const HttpReply changed = m_client->patch(
        QStringLiteral("time_entries?select=logged_by_user_id,logged_by_email&id=eq.") + entry, m_editor,
        QJsonObject{{QStringLiteral("logged_by_email"), QStringLiteral("ceo@example.com")}});
    QCOMPARE(changed.row(), writer);
}

void TestRestTeams::invoiceNumbers()
{
    const QString year = QString::number(QDate::currentDate().year());
    // The procedure answers with a bare JSON string, so the body includes the quotation marks and
    // the expected texts have them too. On failure the error message is returned instead, so that
    // the failed comparison shows the cause.
    const auto next = [this](const TestUser& user) {
        const HttpReply reply = m_client->rpc(QStringLiteral("next_invoice_number"), user, {});
        return reply.status == 200 ? QString::fromUtf8(reply.body) : reply.message();
    };
    // The owner already has invoices from an earlier test, numbered "H-1 ...", but the sequence
    // still starts at 0001: numbers without the year pattern do not move it.
    QCOMPARE(next(m_owner), QStringLiteral("\"%1-0001\"").arg(year));
    // No invoice was created between these two calls, so asking for a number is enough to use it
    // up.
    QCOMPARE(next(m_owner), QStringLiteral("\"%1-0002\"").arg(year));
    // A number typed by hand moves the sequence on.
    QVERIFY(!insertId(QStringLiteral("invoices"), m_owner,
                      {{QStringLiteral("number"), QStringLiteral("%1-0041").arg(year)},
                       {QStringLiteral("issued_at"), QDate::currentDate().toString(Qt::ISODate)}})
                 .isEmpty());
    QCOMPARE(next(m_owner), QStringLiteral("\"%1-0042\"").arg(year));
    // Each user has a separate sequence. The owner stands at 0042 by now, and the stranger still
    // begins at 0001.
    QCOMPARE(next(m_stranger), QStringLiteral("\"%1-0001\"").arg(year));
    // Numbers typed by hand that one more would not fit are passed over.
    for (const char* typed : {"9223372036854775807", "99999999999999999999"}) {
        QVERIFY(
            !insertId(QStringLiteral("invoices"), m_stranger,
                      {{QStringLiteral("number"), QStringLiteral("%1-%2").arg(year, QLatin1String(typed))},
                       {QStringLiteral("issued_at"), QDate::currentDate().toString(Qt::ISODate)}})
                 .isEmpty());
    }
    QCOMPARE(next(m_stranger), QStringLiteral("\"%1-0002\"").arg(year));
}

// Bills one time entry and one trip, voids the invoice, and checks that both can be billed again
// while the voided invoice itself stays as a record.
void TestRestTeams::voidingReleasesEntriesAndTrips()
{
    const QString entry = insertId(QStringLiteral("time_entries"), m_owner,
                                   {{QStringLiteral("task_id"), m_teamTask},
                                    {QStringLiteral("project_id"), m_teamProject},
                                    {QStringLiteral("started_at"), QStringLiteral("2026-11-02T09:00:00Z")},
                                    {QStringLiteral("ended_at"), QStringLiteral("2026-11-02T11:00:00Z")},
                                    {QStringLiteral("duration_seconds"), 7200}});
    const QString trip = insertId(QStringLiteral("trips"), m_owner,
                                  {{QStringLiteral("started_at"), QStringLiteral("2026-11-02T08:00:00Z")},
                                   {QStringLiteral("distance_m"), 4200},
                                   {QStringLiteral("project_id"), m_teamProject}});
    const auto makeInvoice = [this](const char* number) {
        return insertId(QStringLiteral("invoices"), m_owner,
                        {{QStringLiteral("number"), QLatin1String(number)},
                         {QStringLiteral("issued_at"), QStringLiteral("2026-11-30")},
                         {QStringLiteral("status"), QStringLiteral("sent")}});
    };
    const QString invoice = makeInvoice("V-1");
    // The links are posted as arrays here, whereas other tests post a single object; the server
    // takes both forms.
    QCOMPARE(m_client
                 ->post(QStringLiteral("invoice_entries"), m_owner,
                        QJsonArray{QJsonObject{{QStringLiteral("invoice_id"), invoice},
                                               {QStringLiteral("time_entry_id"), entry}}})
                 .status,
             201);
    QCOMPARE(m_client
                 ->post(QStringLiteral("invoice_trips"), m_owner,
                        QJsonArray{QJsonObject{{QStringLiteral("invoice_id"), invoice},
                                               {QStringLiteral("trip_id"), trip}}})
                 .status,
             201);
    // This query is the gauge for the entry: no row while it is on a live invoice, and one row
    // again after voiding.
    const QString unbilled = QStringLiteral("unbilled_time_entries?select=id&id=eq.") + entry;
    QCOMPARE(m_client->get(unbilled, m_owner).rows().size(), 0);

    // A trip is on one invoice at most; the refusal names the link.
    const QString second = makeInvoice("V-2");
    // 23505 is the SQLSTATE for a unique violation. The second invoice exists only for this
    // attempt and for the last step, where the same link must succeed.
    const HttpReply taken = m_client->post(
        QStringLiteral("invoice_trips"), m_owner,
        QJsonArray{QJsonObject{{QStringLiteral("invoice_id"), second}, {QStringLiteral("trip_id"), trip}}});
    QCOMPARE(taken.status, 409);
    QCOMPARE(taken.code(), QStringLiteral("23505"));
    QVERIFY(taken.body.contains("invoice_trips") && taken.body.contains("trip_id"));

    const QJsonObject voiding{{QStringLiteral("p_invoice_id"), invoice}};
    // The stranger gets 404 and not 403, so the answer does not reveal that the invoice exists. It
    // comes before the owner's call to show that the invoice is still there to be voided.
    QCOMPARE(m_client->rpc(QStringLiteral("void_invoice"), m_stranger, voiding).status, 404);
    QCOMPARE(m_client->rpc(QStringLiteral("void_invoice"), m_owner, voiding).status, 204);
    QCOMPARE(m_client->get(QStringLiteral("invoices?select=status&id=eq.") + invoice, m_owner).row(),
             restTeamsObject(R"({"status": "void"})"));
    QCOMPARE(m_client->get(unbilled, m_owner).rows().size(), 1);
    // Counts links by trip and not by invoice. The link to the second invoice was refused earlier,
    // so zero rows means voiding removed the only one there was.
    QCOMPARE(
        m_client->get(QStringLiteral("invoice_trips?select=id&trip_id=eq.") + trip, m_owner).rows().size(),
        0);

    // Void is final; voiding again changes nothing.
    const HttpReply change = m_client->patch(QStringLiteral("invoices?id=eq.") + invoice, m_owner,
                                             restTeamsObject(R"({"status": "paid"})"));
    QCOMPARE(change.status, 400);
    QVERIFY(change.body.contains("invoice_void_final"));
    // Repeating the call succeeds with the same 204, so a client that did not get the first answer
    // can safely send it again. Moving the status back by PATCH is what fails.
    QCOMPARE(m_client->rpc(QStringLiteral("void_invoice"), m_owner, voiding).status, 204);
    QCOMPARE(m_client->get(QStringLiteral("invoices?select=status&id=eq.") + invoice, m_owner).row(),
             restTeamsObject(R"({"status": "void"})"));
    // The released trip can be billed again.
    QCOMPARE(m_client
                 ->post(QStringLiteral("invoice_trips"), m_owner,
                        QJsonArray{QJsonObject{{QStringLiteral("invoice_id"), second},
                                               {QStringLiteral("trip_id"), trip}}})
                 .status,
             201);
}

// Shows which rows go with a deleted project and which only lose their link to it. Everything is
// created for this test, so the shared project and task are not affected.
void TestRestTeams::deletingCascades()
{
    const QString project =
        insertId(QStringLiteral("projects"), m_owner, {{QStringLiteral("name"), QStringLiteral("Gone")}});
    const QString task = insertId(
        QStringLiteral("tasks"), m_owner,
        {{QStringLiteral("project_id"), project}, {QStringLiteral("title"), QStringLiteral("Gone")}});
    const QString entry = insertId(QStringLiteral("time_entries"), m_owner,
                                   {{QStringLiteral("task_id"), task},
                                    {QStringLiteral("project_id"), project},
                                    {QStringLiteral("started_at"), QStringLiteral("2026-11-03T09:00:00Z")},
                                    {QStringLiteral("ended_at"), QStringLiteral("2026-11-03T09:30:00Z")},
                                    {QStringLiteral("duration_seconds"), 1800}});
    const QString trip = insertId(QStringLiteral("trips"), m_owner,
                                  {{QStringLiteral("started_at"), QStringLiteral("2026-11-03T08:00:00Z")},
                                   {QStringLiteral("project_id"), project},
                                   {QStringLiteral("task_id"), task}});
    const QString invoice = insertId(
        QStringLiteral("invoices"), m_owner,
        {{QStringLiteral("number"), QStringLiteral("C-1")}, {QStringLiteral("project_id"), project}});
    // The line refers to the task, but no invoice_entries row is made, so the hour does not count
    // as billed. If it did, deleting the project would be refused, as
    // deletionsKeepBilledAndOthersHours() shows.
    QCOMPARE(m_client
                 ->post(QStringLiteral("invoice_lines"), m_owner,
                        QJsonArray{QJsonObject{{QStringLiteral("invoice_id"), invoice},
                                               {QStringLiteral("task_id"), task},
                                               {QStringLiteral("title"), QStringLiteral("Work")},
                                               {QStringLiteral("order_index"), 0}}})
                 .status,
             201);

    // A DELETE answers with the rows it removed from the named table, so one row here means the
    // project. The task and the entry that went with it have to be looked up separately.
    QCOMPARE(m_client->remove(QStringLiteral("projects?id=eq.") + project, m_owner).rows().size(), 1);
    QCOMPARE(m_client->get(QStringLiteral("tasks?select=id&id=eq.") + task, m_owner).rows().size(), 0);
    QCOMPARE(m_client->get(QStringLiteral("time_entries?select=id&id=eq.") + entry, m_owner).rows().size(),
             0);
    const HttpReply keptTrip =
        m_client->get(QStringLiteral("trips?select=project_id,task_id&id=eq.") + trip, m_owner);
    // The trip outlives the project and task it named, with both references set to null. An empty
    // answer would not equal this object, so the check also proves that the trip is still there.
    QCOMPARE(keptTrip.row(), restTeamsObject(R"({"project_id": null, "task_id": null})"));

    // Getting one row back shows that the invoice was still there after its project had gone. Its
    // lines, in contrast, disappear together with it.
    QCOMPARE(m_client->remove(QStringLiteral("invoices?id=eq.") + invoice, m_owner).rows().size(), 1);
    QCOMPARE(m_client->get(QStringLiteral("invoice_lines?select=id&invoice_id=eq.") + invoice, m_owner)
                 .rows()
                 .size(),
             0);
}

void TestRestTeams::deletionsKeepBilledAndOthersHours_data()
{
    // The names are split at spaces and logged in that order, so the first one decides whose entry
    // is billed and which entry is the target "entry".
    QTest::addColumn<QString>("loggers");  // who logs an hour on the task, in order
    QTest::addColumn<bool>("firstBilled"); // the first hour on the owner's invoice
    QTest::addColumn<QString>("deleter");
    QTest::addColumn<QString>("target"); // the task, the first hour or the project
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kept"); // what the refusal names

    // The two reasons for refusal are told apart by status and code: somebody else's hours give
    // 403 with 42501, and billed hours give 409 with 23503. The kept column holds the word the
    // message must begin with.
    QTest::newRow("an editor's task with the owner's hour")
        << QStringLiteral("editor owner") << false << QStringLiteral("editor") << QStringLiteral("task")
        << 403 << QStringLiteral("42501") << QStringLiteral("others_hours_kept");
    // The editor wrote both the task and the hour, so ownership cannot be the obstacle. The only
    // thing in the way is the link to the invoice.
    QTest::newRow("an editor's task with a billed hour")
        << QStringLiteral("editor") << true << QStringLiteral("editor") << QStringLiteral("task") << 409
        << QStringLiteral("23503") << QStringLiteral("billed_hours_kept");
    QTest::newRow("an editor's billed hour")
        << QStringLiteral("editor") << true << QStringLiteral("editor") << QStringLiteral("entry") << 409
        << QStringLiteral("23503") << QStringLiteral("billed_hours_kept");
    // Even the project's owner, who may remove other people's hours, is stopped by one billed hour
    // among them.
    QTest::newRow("a project with a billed hour")
        << QStringLiteral("owner editor") << true << QStringLiteral("owner") << QStringLiteral("project")
        << 409 << QStringLiteral("23503") << QStringLiteral("billed_hours_kept");
    QTest::newRow("an editor's task with its own hours")
        << QStringLiteral("editor editor") << false << QStringLiteral("editor") << QStringLiteral("task")
        << 200 << QStringLiteral("") << QStringLiteral("");
    // The same hours as in the first row, with a different caller. The owner of the project may
    // delete an editor's task and hours, where the editor could not delete the owner's.
    QTest::newRow("the owner deletes a task with an editor's hours")
        << QStringLiteral("editor owner") << false << QStringLiteral("owner") << QStringLiteral("task") << 200
        << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("the owner deletes a project with an editor's hours")
        << QStringLiteral("editor owner") << false << QStringLiteral("owner") << QStringLiteral("project")
        << 200 << QStringLiteral("") << QStringLiteral("");
}

// Deleting a task, an hour or a project takes only the hours the caller may
// delete: never one on an invoice, and another's only with the project's owner.
void TestRestTeams::deletionsKeepBilledAndOthersHours()
{
    QFETCH(QString, loggers);
    QFETCH(bool, firstBilled);
    QFETCH(QString, deleter);
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, kept);

    // Every data row gets a fresh project and task, so a refused deletion leaves nothing that
    // could disturb the next one. The project is the owner's and the task the editor's, which
    // gives each of them something of its own to delete.
    const QString project = insertId(
        QStringLiteral("projects"), m_owner,
        {{QStringLiteral("name"), QStringLiteral("Kept hours")}, {QStringLiteral("team_id"), m_team}});
    const QString task = insertId(
        QStringLiteral("tasks"), m_editor,
        {{QStringLiteral("project_id"), project}, {QStringLiteral("title"), QStringLiteral("Shared")}});
    QStringList hours;
    // Each entry starts an hour after the one before it and lasts thirty minutes, so they do not
    // overlap. For "editor owner" the editor logs 08:00 to 08:30 and the owner 09:00 to 09:30;
    // arg() pads the hour to two digits, so that 8 becomes 08.
    int hour = 8;
    for (const QString& logger : loggers.split(QLatin1Char(' '))) {
        hours.append(insertId(QStringLiteral("time_entries"), user(logger),
                              {{QStringLiteral("task_id"), task},
                               {QStringLiteral("project_id"), project},
                               {QStringLiteral("started_at"),
                                QStringLiteral("2026-11-04T%1:00:00Z").arg(hour, 2, 10, QLatin1Char('0'))},
                               {QStringLiteral("ended_at"),
                                QStringLiteral("2026-11-04T%1:30:00Z").arg(hour, 2, 10, QLatin1Char('0'))},
                               {QStringLiteral("duration_seconds"), 1800}}));
        ++hour;
    }
    if (firstBilled) {
        // The invoice is the owner's even when the billed hour is the editor's, so an editor can
        // be held back by an invoice it did not write.
        const QString invoice = insertId(
            QStringLiteral("invoices"), m_owner,
            {{QStringLiteral("number"), QStringLiteral("K-") + QLatin1String(QTest::currentDataTag())}});
        QCOMPARE(m_client
                     ->post(QStringLiteral("invoice_entries"), m_owner,
                            QJsonObject{{QStringLiteral("invoice_id"), invoice},
                                        {QStringLiteral("time_entry_id"), hours.first()}})
                     .status,
                 201);
    }

    // Any target other than "task" and "entry" means the project.
    const QString path = target == QStringLiteral("task") ? QStringLiteral("tasks?id=eq.") + task
                         : target == QStringLiteral("entry")
                             ? QStringLiteral("time_entries?id=eq.") + hours.first()
                             : QStringLiteral("projects?id=eq.") + project;
    const HttpReply deleted = m_client->remove(path, user(deleter));
    QCOMPARE(deleted.status, status);
    // Checked for successful deletions too, where the table expects no code.
    QCOMPARE(deleted.code(), code);
    if (!kept.isEmpty())
        QVERIFY2(deleted.message().startsWith(kept), qPrintable(deleted.message()));
    // Read as the owner, who can see the hours of everybody on this task, so nothing is missed
    // because of who asks.
    const int left =
        m_client->get(QStringLiteral("time_entries?select=id&task_id=eq.") + task, m_owner).rows().size();
    // A deletion takes all the hours or none: a refusal must leave even those the caller could
    // have deleted alone. For "editor owner" refused, two must remain, not one. The zero for
    // status 200 suits tasks and projects; a successful "entry" row with two loggers would need
    // another expected count.
    QCOMPARE(left, status == 200 ? 0 : int(hours.size()));
}

// The class is declared in a .cpp file with Q_OBJECT, so the generated moc code is included at the
// end, where the full class definition is already known.
VORNELO_TEST_GUILESS_MAIN(TestRestTeams)
#include "tst_restteams.moc"
