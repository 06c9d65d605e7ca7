#include "support/HttpTestClient.h"
#include "support/ServerDataFile.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString confirmWord = u"DELETE"_s;

QString idOf(const HttpReply& insert)
{
    return QJsonDocument::fromJson(insert.body).array().at(0).toObject().value(u"id"_s).toString();
}

QStringList names(const HttpReply& select)
{
    QStringList result;
    for (const QJsonValue& row : QJsonDocument::fromJson(select.body).array()) {
        result.append(row.toObject().value(u"name"_s).toString());
    }
    result.sort();
    return result;
}

} // namespace

class DeleteAccountTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void refusalsDeleteNothing_data();
    void refusalsDeleteNothing();
    void deletesTheAccountWithItsRowsObjectsAndTeamProjects();
    void teamProjectKeepsWhatAMemberPutInIt_data();
    void teamProjectKeepsWhatAMemberPutInIt();

private:
    HttpReply insert(const TestUser& account, const QByteArray& table, const QJsonObject& row);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<HttpTestClient> m_client;
};

void DeleteAccountTest::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<HttpTestClient>(*m_server);
}

HttpReply DeleteAccountTest::insert(const TestUser& account, const QByteArray& table, const QJsonObject& row)
{
    HttpTestClient::Options options;
    options.bearer = account.bearer();
    options.headers = {{"Content-Type", "application/json"}, {"Prefer", "return=representation"}};
    return m_client->send("POST", "rest/v1/" + table, QJsonDocument(row).toJson(QJsonDocument::Compact),
                          options);
}

void DeleteAccountTest::refusalsDeleteNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    const QByteArray confirmed = R"({"confirm":")" + confirmWord.toLatin1() + R"("})";
    QTest::newRow("no access token") << confirmed << false << 401 << u"unauthorized"_s;
    QTest::newRow("wrong word") << QByteArray(R"({"confirm":"delete"})") << true << 400 << u"bad_request"_s;
    QTest::newRow("word missing") << QByteArray("{}") << true << 400 << u"bad_request"_s;
    QTest::newRow("word not text") << QByteArray(R"({"confirm":true})") << true << 400 << u"bad_request"_s;
    QTest::newRow("body not JSON") << QByteArray("confirm=DELETE") << true << 400 << u"bad_request"_s;
}

void DeleteAccountTest::refusalsDeleteNothing()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, signedIn);
    QFETCH(int, status);
    QFETCH(QString, code);

    const TestUser account = m_client->signUp(u"keeper@example.test"_s);
    QVERIFY(!account.token.isEmpty());
    HttpTestClient::Options options;
    options.bearer = signedIn ? account.bearer() : QByteArray();
    options.headers = {{"Content-Type", "application/json"}};
    const HttpReply reply = m_client->send("POST", "functions/v1/delete-account", body, options);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().value(u"code"_s).toString(), code);
    QVERIFY(!reply.json().value(u"ok"_s).toBool());

    QCOMPARE(m_client->signIn(account.email, account.password).status, 200);
}

void DeleteAccountTest::deletesTheAccountWithItsRowsObjectsAndTeamProjects()
{
    const TestUser owner = m_client->signUp(u"owner@example.test"_s);
    const TestUser mate = m_client->signUp(u"mate@example.test"_s);
    QVERIFY(!owner.token.isEmpty() && !mate.token.isEmpty());

    // The owner's own project with a task, a team with the mate in it, and a stored PDF.
    const QString ownProject =
        idOf(insert(owner, "projects", {{u"user_id"_s, owner.id}, {u"name"_s, u"Own"_s}}));
    QVERIFY(!ownProject.isEmpty());
    QVERIFY(!idOf(insert(owner, "tasks",
                         {{u"user_id"_s, owner.id}, {u"project_id"_s, ownProject}, {u"title"_s, u"Draft"_s}}))
                 .isEmpty());
    const QString team = idOf(insert(owner, "teams", {{u"owner_id"_s, owner.id}, {u"name"_s, u"Studio"_s}}));
    QVERIFY(!team.isEmpty());
    const HttpReply invited = m_client->sendJson(
        "POST", "rest/v1/rpc/invite_team_member_by_email", owner.bearer(),
        {{u"team_id_param"_s, team}, {u"invitee_email"_s, mate.email}, {u"member_role"_s, u"editor"_s}});
    QCOMPARE(invited.status, 200);
    QCOMPARE(m_client->acceptInvitation(team, mate).rows().size(), 1);
    HttpTestClient::Options upload;
    upload.bearer = owner.bearer();
    upload.headers = {{"Content-Type", "application/pdf"}};
    const QByteArray objectPath = "invoice-templates/" + owner.id.toLatin1() + "/invoices/a.pdf";
    QCOMPARE(m_client->send("POST", "storage/v1/object/" + objectPath, "%PDF-1.7", upload).status, 200);
    const QString link = m_client
                             ->sendJson("POST", "storage/v1/object/sign/" + objectPath, owner.bearer(),
                                        {{u"expiresIn"_s, 600}})
                             .json()
                             .value(u"signedURL"_s)
                             .toString();
    QVERIFY(!link.isEmpty());

    // The mate's project in the owner's team goes with the account; the mate's own work stays.
    const QString teamProject = idOf(insert(
        mate, "projects", {{u"user_id"_s, mate.id}, {u"team_id"_s, team}, {u"name"_s, u"Team work"_s}}));
    QVERIFY(!teamProject.isEmpty());
    const QString mateProject =
        idOf(insert(mate, "projects", {{u"user_id"_s, mate.id}, {u"name"_s, u"Mine"_s}}));
    QVERIFY(!idOf(insert(mate, "tasks",
                         {{u"user_id"_s, mate.id}, {u"project_id"_s, mateProject}, {u"title"_s, u"Keep"_s}}))
                 .isEmpty());

    const HttpReply deleted = m_client->sendJson("POST", "functions/v1/delete-account", owner.bearer(),
                                                 {{u"confirm"_s, confirmWord}});
    QCOMPARE(deleted.status, 200);
    QCOMPARE(deleted.json().value(u"ok"_s), QJsonValue(true));

    QCOMPARE(m_client->signIn(owner.email, owner.password).status, 400);
    QCOMPARE(
        m_client
            ->sendJson("POST", "functions/v1/delete-account", owner.bearer(), {{u"confirm"_s, confirmWord}})
            .status,
        401);
    QCOMPARE(m_client->open(m_client->url("storage/v1" + link.toLatin1())).status, 404);

    const ServerDataFile data(m_server->dataFile());
    const QStringList ownerRows{
        u"SELECT count(*) FROM auth_users WHERE id = ?1"_s,
        u"SELECT count(*) FROM auth_sessions WHERE user_id = ?1"_s,
        u"SELECT count(*) FROM profiles WHERE id = ?1"_s,
        u"SELECT count(*) FROM projects WHERE user_id = ?1"_s,
        u"SELECT count(*) FROM tasks WHERE user_id = ?1"_s,
        u"SELECT count(*) FROM teams WHERE owner_id = ?1"_s,
        u"SELECT count(*) FROM team_members WHERE user_id = ?1"_s,
        u"SELECT count(*) FROM storage_objects WHERE owner_id = ?1"_s,
    };
    for (const QString& sql : ownerRows) {
        QVERIFY2(data.count(sql, owner.id) == 0, qPrintable(sql));
    }
    QCOMPARE(data.count(u"SELECT count(*) FROM projects WHERE id = ?1"_s, teamProject), 0);

    HttpTestClient::Options asMate;
    asMate.bearer = mate.bearer();
    QCOMPARE(names(m_client->send("GET", "rest/v1/projects?select=name", {}, asMate)),
             QStringList{u"Mine"_s});
    QCOMPARE(data.count(u"SELECT count(*) FROM tasks WHERE user_id = ?1"_s, mate.id), 1);
    QCOMPARE(m_client->signIn(mate.email, mate.password).status, 200);
}

void DeleteAccountTest::teamProjectKeepsWhatAMemberPutInIt_data()
{
    QTest::addColumn<bool>("removedBefore");
    QTest::newRow("editor in the team") << false;
    QTest::newRow("editor removed from the team before") << true;
}

// An editor's work in the owner's team project, billed by the owner, stays
// with the project when the editor's account is deleted.
void DeleteAccountTest::teamProjectKeepsWhatAMemberPutInIt()
{
    QFETCH(bool, removedBefore);

    const TestUser owner = m_client->signUp(u"owner@example.test"_s);
    const TestUser editor = m_client->signUp(u"editor@example.test"_s);
    QVERIFY(!owner.token.isEmpty() && !editor.token.isEmpty());
    const QString team = m_client->post(u"teams"_s, owner, QJsonObject{{u"name"_s, u"Studio"_s}})
                             .row()
                             .value(u"id"_s)
                             .toString();
    QCOMPARE(m_client
                 ->rpc(u"invite_team_member_by_email"_s, owner,
                       {{u"team_id_param"_s, team},
                        {u"invitee_email"_s, editor.email},
                        {u"member_role"_s, u"editor"_s}})
                 .status,
             200);
    QCOMPARE(m_client->acceptInvitation(team, editor).rows().size(), 1);
    const QString project =
        m_client->post(u"projects"_s, owner, QJsonObject{{u"name"_s, u"Team work"_s}, {u"team_id"_s, team}})
            .row()
            .value(u"id"_s)
            .toString();
    const QString ownersTask =
        m_client->post(u"tasks"_s, owner, QJsonObject{{u"project_id"_s, project}, {u"title"_s, u"Owner's"_s}})
            .row()
            .value(u"id"_s)
            .toString();
    QVERIFY(!ownersTask.isEmpty());

    const auto entry = [&](const TestUser& user, const QString& task, const QString& hour) {
        return m_client
            ->post(u"time_entries"_s, user,
                   QJsonObject{{u"task_id"_s, task},
                               {u"project_id"_s, project},
                               {u"started_at"_s, u"2026-12-01T%1:00:00+00:00"_s.arg(hour)},
                               {u"ended_at"_s, u"2026-12-01T%1:30:00+00:00"_s.arg(hour)},
                               {u"duration_seconds"_s, 1800}})
            .row()
            .value(u"id"_s)
            .toString();
    };
    const QString editorsTask =
        m_client
            ->post(u"tasks"_s, editor, QJsonObject{{u"project_id"_s, project}, {u"title"_s, u"Editor's"_s}})
            .row()
            .value(u"id"_s)
            .toString();
    const QString editorsEntry = entry(editor, ownersTask, u"09"_s);
    const QString editorsEntryOnOwnTask = entry(editor, editorsTask, u"10"_s);
    const QString billedTrip = m_client
                                   ->post(u"trips"_s, editor,
                                          QJsonObject{{u"project_id"_s, project},
                                                      {u"started_at"_s, u"2026-12-01T08:00:00+00:00"_s},
                                                      {u"distance_m"_s, 12000},
                                                      {u"billable"_s, true}})
                                   .row()
                                   .value(u"id"_s)
                                   .toString();
    const QString unbilledTrip =
        m_client
            ->post(u"trips"_s, editor,
                   QJsonObject{{u"project_id"_s, project}, {u"started_at"_s, u"2026-12-02T08:00:00+00:00"_s}})
            .row()
            .value(u"id"_s)
            .toString();
    // The editor's own work, which goes with the account.
    const QString editorsProject = m_client->post(u"projects"_s, editor, QJsonObject{{u"name"_s, u"Own"_s}})
                                       .row()
                                       .value(u"id"_s)
                                       .toString();
    const QString editorsOwnTask =
        m_client
            ->post(u"tasks"_s, editor, QJsonObject{{u"project_id"_s, editorsProject}, {u"title"_s, u"Own"_s}})
            .row()
            .value(u"id"_s)
            .toString();
    QCOMPARE(m_client
                 ->post(u"time_entries"_s, editor,
                        QJsonObject{{u"task_id"_s, editorsOwnTask},
                                    {u"project_id"_s, editorsProject},
                                    {u"started_at"_s, u"2026-12-03T09:00:00+00:00"_s},
                                    {u"ended_at"_s, u"2026-12-03T10:00:00+00:00"_s}})
                 .status,
             201);
    QCOMPARE(m_client
                 ->post(u"trips"_s, editor,
                        QJsonObject{{u"project_id"_s, editorsProject},
                                    {u"task_id"_s, editorsOwnTask},
                                    {u"started_at"_s, u"2026-12-03T08:00:00+00:00"_s}})
                 .status,
             201);
    const QString ownersEntry = entry(owner, editorsTask, u"11"_s);
    QVERIFY(!editorsTask.isEmpty() && !editorsEntry.isEmpty() && !editorsEntryOnOwnTask.isEmpty() &&
            !billedTrip.isEmpty() && !unbilledTrip.isEmpty() && !ownersEntry.isEmpty());

    const QString invoice =
        m_client
            ->post(u"invoices"_s, owner,
                   QJsonObject{{u"number"_s, u"T-1"_s}, {u"project_id"_s, project}, {u"status"_s, u"sent"_s}})
            .row()
            .value(u"id"_s)
            .toString();
    QCOMPARE(m_client
                 ->post(u"invoice_lines"_s, owner,
                        QJsonObject{{u"invoice_id"_s, invoice},
                                    {u"task_id"_s, editorsTask},
                                    {u"title"_s, u"Editor's"_s},
                                    {u"amount"_s, 200}})
                 .status,
             201);
    QJsonArray links;
    for (const QString& billed : {ownersEntry, editorsEntry, editorsEntryOnOwnTask})
        links.append(QJsonObject{{u"invoice_id"_s, invoice}, {u"time_entry_id"_s, billed}});
    QCOMPARE(m_client->post(u"invoice_entries"_s, owner, links).status, 201);
    QCOMPARE(m_client
                 ->post(u"invoice_trips"_s, owner,
                        QJsonObject{{u"invoice_id"_s, invoice}, {u"trip_id"_s, billedTrip}})
                 .status,
             201);
    if (removedBefore) {
        QCOMPARE(m_client->remove(u"team_members?team_id=eq.%1&user_id=eq.%2"_s.arg(team, editor.id), owner)
                     .status,
                 200);
    }

    const HttpReply deleted = m_client->sendJson("POST", "functions/v1/delete-account", editor.bearer(),
                                                 {{u"confirm"_s, confirmWord}});
    QCOMPARE(deleted.status, 200);

    const auto ownersRows = [&](const QString& table, const QStringList& ids) {
        return m_client
            ->get(u"%1?select=id&user_id=eq.%2&id=in.(%3)"_s.arg(table, owner.id, ids.join(u',')), owner)
            .rows()
            .size();
    };
    QCOMPARE(ownersRows(u"tasks"_s, {editorsTask, ownersTask}), 2);
    QCOMPARE(ownersRows(u"time_entries"_s, {ownersEntry, editorsEntry, editorsEntryOnOwnTask}), 3);
    QCOMPARE(ownersRows(u"trips"_s, {billedTrip}), 1);
    QCOMPARE(m_client->get(u"invoice_entries?select=id&invoice_id=eq.%1"_s.arg(invoice), owner).rows().size(),
             3);
    QCOMPARE(m_client->get(u"invoice_trips?select=id&invoice_id=eq.%1"_s.arg(invoice), owner).rows().size(),
             1);
    QCOMPARE(m_client->get(u"invoice_lines?select=task_id&invoice_id=eq.%1"_s.arg(invoice), owner)
                 .row()
                 .value(u"task_id"_s)
                 .toString(),
             editorsTask);
    const QJsonObject loggedByEditor =
        m_client
            ->get(u"time_entries?select=logged_by_user_id,logged_by_email&id=eq.%1"_s.arg(editorsEntry),
                  owner)
            .row();
    QVERIFY(loggedByEditor.value(u"logged_by_user_id"_s).isNull());
    QCOMPARE(loggedByEditor.value(u"logged_by_email"_s).toString(), editor.email);

    const ServerDataFile data(m_server->dataFile());
    QCOMPARE(data.count(u"SELECT count(*) FROM trips WHERE id = ?1"_s, unbilledTrip), 0);
    QCOMPARE(data.count(u"SELECT count(*) FROM projects WHERE id = ?1"_s, editorsProject), 0);
    QCOMPARE(data.count(u"SELECT count(*) FROM auth_users WHERE id = ?1"_s, editor.id), 0);
}

VORNELO_TEST_GUILESS_MAIN(DeleteAccountTest)
#include "tst_deleteaccount.moc"
