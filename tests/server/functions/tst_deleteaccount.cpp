/*
 * Deletes accounts through functions/v1/delete-account and checks what disappears, what stays and
 * who holds it afterwards. A test builds accounts, teams, projects, hours and invoices over the
 * HTTP API, deletes one or more of the accounts, and then looks at the result in two ways: through
 * the API as a remaining user, and in the server's data file with SQL. The rule that runs through
 * the tests is that rows in a team's project pass to the team's owner when a member leaves, while
 * private rows go with the account. When the owner leaves, the team and its projects go too. Two
 * tests also recount the owner's stored bytes and compare them with the total the server keeps.
 */
#include "support/HttpTestClient.h"
#include "support/ServerDataFile.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The match is exact: refusalsDeleteNothing expects the same word in lower case to be refused.
const QString confirmWord = u"DELETE"_s;

// An insert answers with an array of the rows written. A refused insert has no such array, and
// every step of the chain then falls through to an empty string, which is why callers test the id
// with isEmpty().
QString idOf(const HttpReply& insert)
{
    return QJsonDocument::fromJson(insert.body).array().at(0).toObject().value(u"id"_s).toString();
}

// Sorted, so a comparison does not depend on the order in which the server returns rows.
QStringList names(const HttpReply& select)
{
    QStringList result;
    for (const QJsonValue& row : QJsonDocument::fromJson(select.body).array()) {
        result.append(row.toObject().value(u"name"_s).toString());
    }
    result.sort();
    return result;
}

// The bytes of an account's rows, counted anew from the data file as the
// server counts them: 64 and its values' for each row, an invoice's lines
// for the invoice's owner.
qint64 deleteAccountRecountedBytes(const QString& dataFile, const QString& userId)
{
    // SQLite can hand out a handle even when opening fails, so it is closed on that path too;
    // closing a null handle does nothing. The file is opened read-only because the running server
    // is still using it.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dataFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    // Gives -1 when the SQL does not compile or returns no row. The statement is finalized on both
    // paths; finalizing a null one is harmless, but an open one would keep sqlite3_close from
    // closing the database.
    const auto firstNumber = [db](const QString& sql) {
        sqlite3_stmt* statement = nullptr;
        qint64 number = -1;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            number = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return number;
    };
    // Builds an SQL expression, not a number. For a table with columns id and name and the alias r
    // it is 64 + coalesce(length(CAST(r."id" AS BLOB)), 0) + the same for name, so a 36-character
    // id and the name "Own" make 64 + 36 + 3 = 103. The cast makes length count bytes instead of
    // characters, and NULL counts as 0. Columns come from the schema, so a new column is counted
    // without a change here.
    const auto rowSize = [db](const QString& table, const QString& alias) {
        sqlite3_stmt* statement = nullptr;
        QStringList parts{u"64"_s};
        if (sqlite3_prepare_v2(db,
                               u"SELECT name FROM pragma_table_info('%1')"_s.arg(table).toUtf8().constData(),
                               -1, &statement, nullptr) == SQLITE_OK) {
            // The text SQLite returns is valid only until the next step, so it is copied into a
            // QString at once.
            while (sqlite3_step(statement) == SQLITE_ROW)
                parts.append(u"coalesce(length(CAST(%1.\"%2\" AS BLOB)), 0)"_s.arg(
                    alias,
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))));
        }
        sqlite3_finalize(statement);
        return parts.join(u" + "_s);
    };
    qint64 bytes = 0;
    // Each table with the column that names its owner: a profile's own id is the account's id,
    // teams use owner_id, the rest user_id. A new table that counts towards an account's bytes has
    // to be added here, or the recount falls short.
    const QList<std::pair<QString, QString>> owned{
        {u"profiles"_s, u"id"_s},          {u"teams"_s, u"owner_id"_s},
        {u"projects"_s, u"user_id"_s},     {u"tasks"_s, u"user_id"_s},
        {u"time_entries"_s, u"user_id"_s}, {u"clients"_s, u"user_id"_s},
        {u"trips"_s, u"user_id"_s},        {u"invoice_templates"_s, u"user_id"_s},
        {u"invoices"_s, u"user_id"_s}};
    // sum() over no rows is NULL, so coalesce turns an account without rows in a table into 0.
    for (const auto& [table, owner] : owned)
        bytes += firstNumber(u"SELECT coalesce(sum(%1), 0) FROM %2 r WHERE r.%3 = '%4'"_s.arg(
            rowSize(table, u"r"_s), table, owner, userId));
    // Lines are counted apart from the list above because their owner is found through the invoice
    // they belong to.
    bytes += firstNumber(
        u"SELECT coalesce(sum(%1), 0) FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id "
        "WHERE i.user_id = '%2'"_s.arg(rowSize(u"invoice_lines"_s, u"l"_s), userId));
    sqlite3_close(db);
    return bytes;
}

} // namespace

// Qt Test calls init() before every test and every table row, so each starts with a new server.
// That is why the same e-mail address can be signed up again in the next row or test.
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
    void teamRowsPassToTheTeamsOwner();
    void twoPeopleInOneMeetingAreTwoHours();
    void aRunningTimerStopsAsTheLeaversHours();

private:
    HttpReply insert(const TestUser& account, const QByteArray& table, const QJsonObject& row);
    // A team of `owner` whose members (an account and its role) have accepted;
    // empty when any step was refused.
    QString teamWith(const TestUser& owner, const QString& name,
                     const QList<std::pair<TestUser, QString>>& members);
    // The id of a row posted as `user`.
    QString idOfPosted(const TestUser& user, const QString& table, const QJsonObject& row);

    // The client is made from the server, so it is declared after it and destroyed before it.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<HttpTestClient> m_client;
};

// The new client is made after the new server has started. The assignment to m_server has by then
// destroyed the previous server, so the old client must not be used in between.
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
    // "return=representation" asks for the written row in the reply; without it idOf would have no
    // id to read.
    options.headers = {{"Content-Type", "application/json"}, {"Prefer", "return=representation"}};
    return m_client->send("POST", "rest/v1/" + table, QJsonDocument(row).toJson(QJsonDocument::Compact),
                          options);
}

QString DeleteAccountTest::teamWith(const TestUser& owner, const QString& name,
                                    const QList<std::pair<TestUser, QString>>& members)
{
    const QString team = idOfPosted(owner, u"teams"_s, QJsonObject{{u"name"_s, name}});
    for (const auto& [member, role] : members) {
        // Membership takes two steps, the owner's invitation and the member's acceptance, and the
        // acceptance must yield exactly one row. Giving up with an empty id lets the caller's
        // single isEmpty() check cover the team and all its members.
        const HttpReply invited = m_client->rpc(
            u"invite_team_member_by_email"_s, owner,
            {{u"team_id_param"_s, team}, {u"invitee_email"_s, member.email}, {u"member_role"_s, role}});
        if (invited.status != 200 || m_client->acceptInvitation(team, member).rows().size() != 1)
            return QString();
    }
    return team;
}

// For rows that may leave out user_id; the tests that use it expect the row to belong to the
// account that posted it. An empty result means that no row came back.
QString DeleteAccountTest::idOfPosted(const TestUser& user, const QString& table, const QJsonObject& row)
{
    return m_client->post(table, user, row).row().value(u"id"_s).toString();
}

void DeleteAccountTest::refusalsDeleteNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // Gives {"confirm":"DELETE"}, a valid body, so in the first row only the missing token can be
    // the reason for refusal.
    const QByteArray confirmed = R"({"confirm":")" + confirmWord.toLatin1() + R"("})";
    QTest::newRow("no access token") << confirmed << false << 401 << u"unauthorized"_s;
    QTest::newRow("wrong word") << QByteArray(R"({"confirm":"delete"})") << true << 400 << u"bad_request"_s;
    QTest::newRow("word missing") << QByteArray("{}") << true << 400 << u"bad_request"_s;
    QTest::newRow("word not text") << QByteArray(R"({"confirm":true})") << true << 400 << u"bad_request"_s;
    // The right word is in the text, but the body has to be JSON for it to count.
    QTest::newRow("body not JSON") << QByteArray("confirm=DELETE") << true << 400 << u"bad_request"_s;
}

void DeleteAccountTest::refusalsDeleteNothing()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, signedIn);
    QFETCH(int, status);
    QFETCH(QString, code);

    // Signed up for the row without a token too, because the sign-in at the end needs an account
    // that could have been deleted.
    const TestUser account = m_client->signUp(u"keeper@example.test"_s);
    QVERIFY(!account.token.isEmpty());
    HttpTestClient::Options options;
    options.bearer = signedIn ? account.bearer() : QByteArray();
    options.headers = {{"Content-Type", "application/json"}};
    const HttpReply reply = m_client->send("POST", "functions/v1/delete-account", body, options);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().value(u"code"_s).toString(), code);
    // A missing "ok" also reads as false, so the check holds whether a refusal leaves the field
    // out or sets it to false.
    QVERIFY(!reply.json().value(u"ok"_s).toBool());

    // The proof that nothing was deleted: the same e-mail and password still open the account.
    QCOMPARE(m_client->signIn(account.email, account.password).status, 200);
}

// The test fills the owner's account with one of each kind, adds work by a team mate, deletes the
// owner and then checks three sides: the old credentials and link are refused, the owner's rows
// are gone from the data file, and the mate's private work is intact.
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
    // The path holds the bucket, the owner's id as a folder, and the name within it.
    const QByteArray objectPath = "invoice-templates/" + owner.id.toLatin1() + "/invoices/a.pdf";
    QCOMPARE(m_client->send("POST", "storage/v1/object/" + objectPath, "%PDF-1.7", upload).status, 200);
    // Signed before the deletion and for 600 seconds, far longer than the test needs. The 404
    // further down therefore comes from the object being gone and not from the link running out.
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

    // Both ways back in are tried: the password gives 400, and the token issued before the
    // deletion gives 401, although it worked for the call just above.
    QCOMPARE(m_client->signIn(owner.email, owner.password).status, 400);
    QCOMPARE(
        m_client
            ->sendJson("POST", "functions/v1/delete-account", owner.bearer(), {{u"confirm"_s, confirmWord}})
            .status,
        401);
    QCOMPARE(m_client->open(m_client->url("storage/v1" + link.toLatin1())).status, 404);

    // Reads the database directly, because the deleted account has no working token left to ask
    // the API with.
    const ServerDataFile data(m_server->dataFile());
    // The owner's id is bound to ?1 in each query, whatever the owner column is called. The mate's
    // project is not caught by these and is checked by its own id below.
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
    // QVERIFY2 prints the query, which tells which table still had rows.
    for (const QString& sql : ownerRows) {
        QVERIFY2(data.count(sql, owner.id) == 0, qPrintable(sql));
    }
    QCOMPARE(data.count(u"SELECT count(*) FROM projects WHERE id = ?1"_s, teamProject), 0);

    HttpTestClient::Options asMate;
    asMate.bearer = mate.bearer();
    // Asks without a filter as the mate, so "Team work" would appear in the list had it survived.
    QCOMPARE(names(m_client->send("GET", "rest/v1/projects?select=name", {}, asMate)),
             QStringList{u"Mine"_s});
    QCOMPARE(data.count(u"SELECT count(*) FROM tasks WHERE user_id = ?1"_s, mate.id), 1);
    QCOMPARE(m_client->signIn(mate.email, mate.password).status, 200);
}

void DeleteAccountTest::teamProjectKeepsWhatAMemberPutInIt_data()
{
    QTest::addColumn<bool>("removedBefore");
    QTest::newRow("editor in the team") << false;
    // The editor has no membership left when the account is deleted. The same results are
    // expected, so keeping the work with the project cannot depend on the editor being in the team
    // at that moment.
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
    const QString team = teamWith(owner, u"Studio"_s, {{editor, u"editor"_s}});
    QVERIFY(!team.isEmpty());
    const QString project =
        idOfPosted(owner, u"projects"_s, QJsonObject{{u"name"_s, u"Team work"_s}, {u"team_id"_s, team}});
    const QString ownersTask =
        idOfPosted(owner, u"tasks"_s, QJsonObject{{u"project_id"_s, project}, {u"title"_s, u"Owner's"_s}});
    QVERIFY(!ownersTask.isEmpty());

    // Logs half an hour on 1 December 2026 at the hour given as two digits: "09" runs from 09:00
    // to 09:30, which is the 1800 seconds sent with it. Callers pass different hours, so no two
    // entries start together.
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
    // Tasks and entries cross over deliberately: the editor logs on the owner's task and on the
    // editor's own, and the owner later logs on the editor's task. Deleting the editor's task
    // would thus endanger an hour that the owner worked.
    const QString editorsTask =
        idOfPosted(editor, u"tasks"_s, QJsonObject{{u"project_id"_s, project}, {u"title"_s, u"Editor's"_s}});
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
    // Has no invoice, so it shows that a trip stays because of its project and not because it was
    // billed.
    const QString unbilledTrip =
        m_client
            ->post(u"trips"_s, editor,
                   QJsonObject{{u"project_id"_s, project}, {u"started_at"_s, u"2026-12-02T08:00:00+00:00"_s}})
            .row()
            .value(u"id"_s)
            .toString();
    // The editor's own work, which goes with the account.
    const QString editorsProject = idOfPosted(editor, u"projects"_s, QJsonObject{{u"name"_s, u"Own"_s}});
    const QString editorsOwnTask = idOfPosted(
        editor, u"tasks"_s, QJsonObject{{u"project_id"_s, editorsProject}, {u"title"_s, u"Own"_s}});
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
    // The owner's hour on the editor's task. The check that follows covers all the ids at once,
    // since an empty one would make the later counts meaningless.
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
    // One request carries all three links, so the single 201 below stands for the whole batch.
    QJsonArray links;
    for (const QString& billed : {ownersEntry, editorsEntry, editorsEntryOnOwnTask})
        links.append(QJsonObject{{u"invoice_id"_s, invoice}, {u"time_entry_id"_s, billed}});
    QCOMPARE(m_client->post(u"invoice_entries"_s, owner, links).status, 201);
    QCOMPARE(m_client
                 ->post(u"invoice_trips"_s, owner,
                        QJsonObject{{u"invoice_id"_s, invoice}, {u"trip_id"_s, billedTrip}})
                 .status,
             201);
    // The removal comes after the work has been logged and billed. It ends the membership but not
    // the account, so the editor's token still works for the deletion below.
    if (removedBefore) {
        QCOMPARE(m_client->remove(u"team_members?team_id=eq.%1&user_id=eq.%2"_s.arg(team, editor.id), owner)
                     .status,
                 200);
    }

    const HttpReply deleted = m_client->sendJson("POST", "functions/v1/delete-account", editor.bearer(),
                                                 {{u"confirm"_s, confirmWord}});
    QCOMPARE(deleted.status, 200);

    // Filters on the owner's user_id as well as on the ids, so a row counts only if it both
    // survived and now belongs to the owner. A row that stayed but kept another holder lowers the
    // count.
    const auto ownersRows = [&](const QString& table, const QStringList& ids) {
        return m_client
            ->get(u"%1?select=id&user_id=eq.%2&id=in.(%3)"_s.arg(table, owner.id, ids.join(u',')), owner)
            .rows()
            .size();
    };
    QCOMPARE(ownersRows(u"tasks"_s, {editorsTask, ownersTask}), 2);
    QCOMPARE(ownersRows(u"time_entries"_s, {ownersEntry, editorsEntry, editorsEntryOnOwnTask}), 3);
    QCOMPARE(ownersRows(u"trips"_s, {billedTrip, unbilledTrip}), 2);
    QCOMPARE(m_client->get(u"invoice_entries?select=id&invoice_id=eq.%1"_s.arg(invoice), owner).rows().size(),
             3);
    QCOMPARE(m_client->get(u"invoice_trips?select=id&invoice_id=eq.%1"_s.arg(invoice), owner).rows().size(),
             1);
    // The same id as before the deletion: the task changed hands and was not replaced by a copy,
    // so the invoice line still points at it.
    QCOMPARE(m_client->get(u"invoice_lines?select=task_id&invoice_id=eq.%1"_s.arg(invoice), owner)
                 .row()
                 .value(u"task_id"_s)
                 .toString(),
             editorsTask);
    // Holding an hour and having worked it are separate: user_id is now the owner's, while these
    // two fields still name the editor, whose account no longer exists.
    const QJsonObject loggedByEditor =
        m_client
            ->get(u"time_entries?select=logged_by_user_id,logged_by_email&id=eq.%1"_s.arg(editorsEntry),
                  owner)
            .row();
    QCOMPARE(loggedByEditor.value(u"logged_by_user_id"_s).toString(), editor.id);
    QCOMPARE(loggedByEditor.value(u"logged_by_email"_s).toString(), editor.email);

    // The other half of the rule: the editor's private project and the account itself are gone.
    const ServerDataFile data(m_server->dataFile());
    QCOMPARE(data.count(u"SELECT count(*) FROM projects WHERE id = ?1"_s, editorsProject), 0);
    QCOMPARE(data.count(u"SELECT count(*) FROM auth_users WHERE id = ?1"_s, editor.id), 0);
}

// A small agency's team at its size: what its members made in the team stays
// the team's, with its owner, when their accounts are deleted; who did the
// work stays written in every hour; what was theirs alone goes.
void DeleteAccountTest::teamRowsPassToTheTeamsOwner()
{
    const TestUser owner = m_client->signUp(u"agency-owner@example.test"_s);
    const TestUser first = m_client->signUp(u"agency-first@example.test"_s);
    const TestUser second = m_client->signUp(u"agency-second@example.test"_s);
    const TestUser viewer = m_client->signUp(u"agency-viewer@example.test"_s);
    // The viewer adds no rows and does not leave, so the team still has a member besides its owner
    // when both editors are gone.
    const QString team =
        teamWith(owner, u"Agency"_s, {{first, u"editor"_s}, {second, u"editor"_s}, {viewer, u"viewer"_s}});
    QVERIFY(!team.isEmpty());
    // Posts the rows in batches; answers their ids in order.
    const auto idsOfRows = [&](const TestUser& user, const QString& table, const QList<QJsonObject>& rows) {
        QStringList ids;
        // 1,000 tasks take two requests and 3,000 hours six. A refused batch adds no ids, so
        // comparing the size of the result with the number of rows sent is enough to notice it.
        for (qsizetype from = 0; from < rows.size(); from += 500) {
            QJsonArray batch;
            for (const QJsonObject& row : rows.mid(from, 500))
                batch.append(row);
            const HttpReply written = m_client->post(table, user, batch);
            for (const QJsonValue& row : written.rows())
                ids.append(row.toObject().value(u"id"_s).toString());
        }
        return ids;
    };
    // Counts from 1 September 2026, 00:00 UTC: day 2 and hour 5 give 3 September, 05:00 to 06:00.
    // Working in UTC keeps a change to or from summer time from shifting an hour.
    const auto hour = [](const QString& task, const QString& project, int day, int at) {
        const QDateTime start = QDateTime(QDate(2026, 9, 1), QTime(0, 0), QTimeZone::utc())
                                    .addDays(day)
                                    .addSecs(qint64(at) * 3600);
        return QJsonObject{{u"task_id"_s, task},
                           {u"project_id"_s, project},
                           {u"started_at"_s, start.toString(Qt::ISODate)},
                           {u"ended_at"_s, start.addSecs(3600).toString(Qt::ISODate)},
                           {u"duration_seconds"_s, 3600}};
    };

    // The first editor's team project of 1,000 tasks and 3,000 hours, the
    // team's client and design, and a project of its own.
    const QString project =
        idOfPosted(first, u"projects"_s, {{u"name"_s, u"Made by the first"_s}, {u"team_id"_s, team}});
    QList<QJsonObject> taskRows;
    for (int n = 0; n < 1000; ++n)
        taskRows.append({{u"project_id"_s, project}, {u"title"_s, u"Task %1"_s.arg(n)}});
    const QStringList tasks = idsOfRows(first, u"tasks"_s, taskRows);
    QCOMPARE(tasks.size(), 1000);
    // Each task gets three hours, on days 0, 1 and 2. For n = 2500 that is task 500 on day 2 at
    // 2500 % 24 = 4 o'clock. A task comes round again only on another day, so no two of these rows
    // share a task and a start, which the server refuses for one person.
    QList<QJsonObject> firstHours;
    for (int n = 0; n < 3000; ++n)
        firstHours.append(hour(tasks.at(n % 1000), project, n / 1000, n % 24));
    QCOMPARE(idsOfRows(first, u"time_entries"_s, firstHours).size(), 3000);
    // Client and design belong to the first editor but carry the team's id, which is what should
    // save them. The project after them has no team and should go.
    const QString client =
        idOfPosted(first, u"clients"_s, {{u"name"_s, u"Team client"_s}, {u"team_id"_s, team}});
    const QString design =
        idOfPosted(first, u"invoice_templates"_s, {{u"name"_s, u"Team design"_s}, {u"team_id"_s, team}});
    const QString ownProject = idOfPosted(first, u"projects"_s, {{u"name"_s, u"The first's own"_s}});
    QVERIFY(!client.isEmpty() && !design.isEmpty() && !ownProject.isEmpty());

    // The owner's 100 hours there, 20 billed on an invoice naming the team's
    // client and design; the second editor's 20 hours starting with 20 of the
    // owner's on the same tasks, billed on the owner's invoice beside them.
    QList<QJsonObject> ownersHourRows;
    // Day 10 keeps these clear of the first editor's hours on days 0 to 2, even on the same tasks.
    for (int n = 0; n < 100; ++n)
        ownersHourRows.append(hour(tasks.at(n), project, 10, n % 24));
    const QStringList ownersHours = idsOfRows(owner, u"time_entries"_s, ownersHourRows);
    QCOMPARE(ownersHours.size(), 100);
    QList<QJsonObject> secondHourRows;
    // The same formula as for the owner's rows 80 to 99, so task and start are equal pair by pair.
    // For n = 80 both people have task 80 on 11 September at 08:00.
    for (int n = 80; n < 100; ++n)
        secondHourRows.append(hour(tasks.at(n), project, 10, n % 24));
    const QStringList secondHours = idsOfRows(second, u"time_entries"_s, secondHourRows);
    QCOMPARE(secondHours.size(), 20);
    // Sends all links of an invoice in one request and returns its status, 201 when they were
    // written.
    const auto bill = [&](const TestUser& user, const QString& invoice, const QStringList& entries) {
        QJsonArray links;
        for (const QString& entry : entries)
            links.append(QJsonObject{{u"invoice_id"_s, invoice}, {u"time_entry_id"_s, entry}});
        return m_client->post(u"invoice_entries"_s, user, links).status;
    };
    const QString ownersInvoice = idOfPosted(owner, u"invoices"_s,
                                             {{u"number"_s, u"2026-0001"_s},
                                              {u"status"_s, u"sent"_s},
                                              {u"client_id"_s, client},
                                              {u"template_id"_s, design}});
    // The slices of the owner's hours do not overlap: 0 to 19 here, 80 to 99 on the meeting
    // invoice, 20 to 69 on the first editor's. Hours 70 to 79 stay unbilled. No hour is put on two
    // invoices.
    QCOMPARE(bill(owner, ownersInvoice, ownersHours.mid(0, 20)), 201);
    const QString meetingInvoice =
        idOfPosted(owner, u"invoices"_s, {{u"number"_s, u"2026-0002"_s}, {u"status"_s, u"sent"_s}});
    QCOMPARE(bill(owner, meetingInvoice, ownersHours.mid(80, 20) + secondHours), 201);

    // The first editor invoices the team's project, billing 50 of the owner's
    // hours under the number of the owner's first invoice, and voids another.
    const QString teamInvoice = idOfPosted(first, u"invoices"_s,
                                           {{u"number"_s, u"2026-0001"_s},
                                            {u"status"_s, u"sent"_s},
                                            {u"total"_s, 5000},
                                            {u"team_id"_s, team},
                                            {u"project_id"_s, project},
                                            {u"client_id"_s, client},
                                            {u"template_id"_s, design}});
    QList<QJsonObject> lines;
    for (int n = 20; n < 70; ++n)
        lines.append({{u"invoice_id"_s, teamInvoice}, {u"task_id"_s, tasks.at(n)}, {u"title"_s, u"Task"_s}});
    QCOMPARE(idsOfRows(first, u"invoice_lines"_s, lines).size(), 50);
    QCOMPARE(bill(first, teamInvoice, ownersHours.mid(20, 50)), 201);
    // The number clashes here as well, with the owner's meeting invoice, this time for an invoice
    // that is void before it changes hands.
    const QString voidInvoice =
        idOfPosted(first, u"invoices"_s, {{u"number"_s, u"2026-0002"_s}, {u"team_id"_s, team}});
    QCOMPARE(m_client->rpc(u"void_invoice"_s, first, {{u"p_invoice_id"_s, voidInvoice}}).status, 204);

    // The first editor goes first, and the project was that editor's. When the second leaves, the
    // hours are in a project that has already outlived its maker's account.
    for (const TestUser& leaving : {first, second}) {
        QCOMPARE(m_client
                     ->sendJson("POST", "functions/v1/delete-account", leaving.bearer(),
                                {{u"confirm"_s, confirmWord}})
                     .status,
                 200);
    }

    const ServerDataFile data(m_server->dataFile());
    // Counts the tasks held by whoever holds the project. Together with the next check, which
    // names that holder as the owner, it shows that all 1,000 tasks moved along with it.
    QCOMPARE(
        data.count(u"SELECT count(*) FROM tasks WHERE project_id = ?1 AND user_id = (SELECT user_id FROM "
                   "projects WHERE id = ?1)"_s,
                   project),
        1000);
    QCOMPARE(m_client->get(u"projects?select=user_id&id=eq."_s + project, owner)
                 .row()
                 .value(u"user_id"_s)
                 .toString(),
             owner.id);
    // Separates who holds the hours from who worked them: the ids and the e-mail are written into
    // the SQL, the project is bound to ?1. An hour with the right holder but the wrong worker is
    // not counted.
    const auto hoursOf = [&](const TestUser& holder, const TestUser& worker) {
        return data.count(u"SELECT count(*) FROM time_entries WHERE project_id = ?1 AND user_id = '%1' "
                          "AND logged_by_user_id = '%2' AND logged_by_email = '%3'"_s.arg(
                              holder.id, worker.id, worker.email),
                          project);
    };
    QCOMPARE(hoursOf(owner, first), 3000);
    QCOMPARE(hoursOf(owner, owner), 100);
    const auto links = [&](const QString& invoice) {
        return m_client->get(u"invoice_entries?select=id&invoice_id=eq."_s + invoice, owner).rows().size();
    };
    // The expected counts are the slices billed above: 20, then 50, then 20 of the owner's with 20
    // of the second editor's. An entry deleted or merged during the handover would take its link
    // out of these.
    QCOMPARE(links(ownersInvoice), 20);
    QCOMPARE(links(teamInvoice), 50);
    QCOMPARE(links(meetingInvoice), 40);
    QCOMPARE(m_client->get(u"invoice_lines?select=id&invoice_id=eq."_s + teamInvoice, owner).rows().size(),
             50);
    // The owner's own invoice refers to a client and a design that the first editor made. Had
    // those been deleted with their maker, these references could not still hold the same ids.
    const QJsonObject ownersNow =
        m_client->get(u"invoices?select=client_id,template_id&id=eq."_s + ownersInvoice, owner).row();
    QCOMPARE(ownersNow.value(u"client_id"_s).toString(), client);
    QCOMPARE(ownersNow.value(u"template_id"_s).toString(), design);
    const QJsonObject teamNow =
        m_client->get(u"invoices?select=user_id,number,pdf_path,status,total&id=eq."_s + teamInvoice, owner)
            .row();
    QCOMPARE(teamNow.value(u"user_id"_s).toString(), owner.id);
    // The number is kept although the owner has another invoice with it; an invoice already sent
    // must not be renumbered by the handover.
    QCOMPARE(teamNow.value(u"number"_s).toString(), u"2026-0001"_s);
    QCOMPARE(teamNow.value(u"total"_s).toDouble(), 5000.0);
    QCOMPARE(
        m_client->get(u"invoices?select=status&user_id=eq.%1&id=eq.%2"_s.arg(owner.id, voidInvoice), owner)
            .row()
            .value(u"status"_s)
            .toString(),
        u"void"_s);
    // The filter on user_id makes this a check of the new holder as well: a client that survived
    // under another account would give 0.
    QCOMPARE(m_client->get(u"clients?select=id&user_id=eq.%1&id=eq.%2"_s.arg(owner.id, client), owner)
                 .rows()
                 .size(),
             1);
    QCOMPARE(
        m_client->get(u"invoice_templates?select=id&user_id=eq.%1&id=eq.%2"_s.arg(owner.id, design), owner)
            .rows()
            .size(),
        1);
    // Two people in one meeting are two hours: the second editor's stay beside the owner's.
    QCOMPARE(hoursOf(owner, second), 20);
    QCOMPARE(data.count(u"SELECT count(*) FROM projects WHERE id = ?1"_s, ownProject), 0);
    // The server keeps a running total of bytes for each account. Thousands of rows have just been
    // moved to the owner, so the total must have grown with them to equal a fresh count from the
    // rows.
    QCOMPARE(data.count(u"SELECT bytes FROM account_row_bytes WHERE user_id = ?1"_s, owner.id),
             deleteAccountRecountedBytes(m_server->dataFile(), owner.id));
    // No change of a row changes who did its work.
    QCOMPARE(m_client
                 ->patch(u"time_entries?select=logged_by_user_id&id=eq."_s + secondHours.first(), owner,
                         QJsonObject{{u"logged_by_user_id"_s, owner.id}})
                 .row()
                 .value(u"logged_by_user_id"_s)
                 .toString(),
             second.id);
}

// An editor's 20 hours that start with 20 of the owner's on the same tasks
// (a shared meeting, logged from the calendar) stay beside them when the
// editor's account goes, billed on the owner's invoice with them; one
// person's hour sent twice is still refused.
void DeleteAccountTest::twoPeopleInOneMeetingAreTwoHours()
{
    const TestUser owner = m_client->signUp(u"meeting-owner@example.test"_s);
    const TestUser editor = m_client->signUp(u"meeting-editor@example.test"_s);
    const QString team = teamWith(owner, u"Meetings"_s, {{editor, u"editor"_s}});
    QVERIFY(!team.isEmpty());
    const QString project =
        idOfPosted(owner, u"projects"_s, QJsonObject{{u"name"_s, u"Meetings"_s}, {u"team_id"_s, team}});
    const QString task =
        idOfPosted(owner, u"tasks"_s, QJsonObject{{u"project_id"_s, project}, {u"title"_s, u"Stand-up"_s}});
    // Logs one half-hour stand-up a day at 09:00, from day `from` of November for `count` days.
    // The day is padded to two digits, so 1 becomes 2026-11-01; from + count must not pass 31, as
    // November has 30 days.
    const auto meetings = [&](const TestUser& user, int from, int count) {
        QJsonArray rows;
        for (int day = from; day < from + count; ++day)
            rows.append(QJsonObject{
                {u"task_id"_s, task},
                {u"project_id"_s, project},
                {u"started_at"_s, u"2026-11-%1T09:00:00+00:00"_s.arg(day, 2, 10, QLatin1Char('0'))},
                {u"ended_at"_s, u"2026-11-%1T09:30:00+00:00"_s.arg(day, 2, 10, QLatin1Char('0'))},
                {u"duration_seconds"_s, 1800}});
        return m_client->post(u"time_entries"_s, user, rows);
    };
    // Both calls cover 1 to 20 November on one task, so each of the editor's rows has the same
    // task and start as one of the owner's. Both sets must be accepted in full.
    const HttpReply ownersMeetings = meetings(owner, 1, 20);
    const HttpReply editorsMeetings = meetings(editor, 1, 20);
    QCOMPARE(ownersMeetings.rows().size(), 20);
    QCOMPARE(editorsMeetings.rows().size(), 20);
    const QString invoice =
        m_client->post(u"invoices"_s, owner, QJsonObject{{u"number"_s, u"M-1"_s}, {u"status"_s, u"sent"_s}})
            .row()
            .value(u"id"_s)
            .toString();
    QJsonArray links;
    // Loops over pointers, so the replies are not copied into the list.
    for (const HttpReply* logged : {&ownersMeetings, &editorsMeetings}) {
        for (const QJsonValue& entry : logged->rows())
            links.append(QJsonObject{{u"invoice_id"_s, invoice},
                                     {u"time_entry_id"_s, entry.toObject().value(u"id"_s)}});
    }
    QCOMPARE(m_client->post(u"invoice_entries"_s, owner, links).status, 201);

    QCOMPARE(
        m_client
            ->sendJson("POST", "functions/v1/delete-account", editor.bearer(), {{u"confirm"_s, confirmWord}})
            .status,
        200);
    // 20 of the owner's and 20 of the editor's. After the handover all 40 have the same holder, so
    // a rule that compared only holder, task and start would see 20 pairs of duplicates.
    QCOMPARE(m_client->get(u"time_entries?select=id&task_id=eq."_s + task, owner).rows().size(), 40);
    QCOMPARE(m_client->get(u"invoice_entries?select=id&invoice_id=eq."_s + invoice, owner).rows().size(), 40);
    // Repeats the owner's entry of 1 November, at a moment when two rows with that task and start
    // already exist, one for each worker. 23505 is PostgreSQL's code for a unique violation, and
    // the server uses it for this refusal.
    const HttpReply twice = meetings(owner, 1, 1);
    QCOMPARE(twice.status, 409);
    QCOMPARE(twice.code(), u"23505"_s);
}

// An editor whose timer runs on the team's task deletes the account: the run
// stops as the editor's own stop would, written as the editor's hours (now
// the team's) and added to the task; it is nobody's running timer after.
void DeleteAccountTest::aRunningTimerStopsAsTheLeaversHours()
{
    const TestUser owner = m_client->signUp(u"run-owner@example.test"_s);
    const TestUser editor = m_client->signUp(u"run-editor@example.test"_s);
    const QString team = teamWith(owner, u"Runs"_s, {{editor, u"editor"_s}});
    QVERIFY(!team.isEmpty());
    const QString project =
        idOfPosted(owner, u"projects"_s, QJsonObject{{u"name"_s, u"Runs"_s}, {u"team_id"_s, team}});
    const QString task =
        idOfPosted(owner, u"tasks"_s, QJsonObject{{u"project_id"_s, project}, {u"title"_s, u"Running"_s}});
    // The timer is dated 2400 seconds, or 40 minutes, back, so the test gets a run of known length
    // without waiting for it.
    const QString started = QDateTime::currentDateTimeUtc().addSecs(-2400).toString(Qt::ISODateWithMs);
    // Starts the timer the way a client does, by changing the task. No time entry is posted in
    // this test, so the one found after the deletion must have been written by it.
    QCOMPARE(m_client
                 ->patch(u"tasks?id=eq."_s + task, editor,
                         QJsonObject{{u"status"_s, u"in_progress"_s}, {u"started_at"_s, started}})
                 .status,
             200);

    QCOMPARE(
        m_client
            ->sendJson("POST", "functions/v1/delete-account", editor.bearer(), {{u"confirm"_s, confirmWord}})
            .status,
        200);
    const QJsonArray entries =
        m_client
            ->get(
                u"time_entries?select=user_id,logged_by_user_id,logged_by_email,duration_seconds&task_id=eq."_s +
                    task,
                owner)
            .rows();
    // Exactly one entry: the run is neither lost nor written twice, once for the stop and once for
    // the handover.
    QCOMPARE(entries.size(), 1);
    const QJsonObject entry = entries.at(0).toObject();
    QCOMPARE(entry.value(u"user_id"_s).toString(), owner.id);
    QCOMPARE(entry.value(u"logged_by_user_id"_s).toString(), editor.id);
    QCOMPARE(entry.value(u"logged_by_email"_s).toString(), editor.email);
    // The run is 2400 seconds plus the time the requests took. The range leaves 10 seconds below
    // for rounding and 60 above for a slow machine.
    const qint64 seconds = entry.value(u"duration_seconds"_s).toInteger();
    QVERIFY2(seconds >= 2390 && seconds <= 2460, qPrintable(QString::number(seconds)));
    // The task is back to how it was before the run apart from the time spent. That equals the
    // entry's seconds exactly, since the task was new and had no earlier time.
    const QJsonObject row =
        m_client->get(u"tasks?select=status,started_at,started_by,time_spent_seconds&id=eq."_s + task, owner)
            .row();
    QCOMPARE(row.value(u"status"_s).toString(), u"not_started"_s);
    QVERIFY(row.value(u"started_at"_s).isNull());
    QVERIFY(row.value(u"started_by"_s).isNull());
    QCOMPARE(row.value(u"time_spent_seconds"_s).toInteger(), seconds);
    // The deletion itself wrote a new entry and changed the task, and both are the owner's now, so
    // the kept total has to include them.
    const ServerDataFile data(m_server->dataFile());
    QCOMPARE(data.count(u"SELECT bytes FROM account_row_bytes WHERE user_id = ?1"_s, owner.id),
             deleteAccountRecountedBytes(m_server->dataFile(), owner.id));
}

VORNELO_TEST_GUILESS_MAIN(DeleteAccountTest)
#include "tst_deleteaccount.moc"
