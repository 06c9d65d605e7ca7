/*
 * Runs the Supabase client against a test server and checks inserts, selects, updates, deletes,
 * paged reads, remote procedures and signed storage links. The setup starts the server, builds the
 * client and signs up two users, whose tokens the tests then share. Stored rows stay for the tests
 * that follow, so tests that count tasks first make a project of their own and filter by its id.
 * Calls refused by the server go through one helper that hands back the SupabaseError, while
 * answers that don't fit the requested record are expected as Json::DecodeError.
 */
#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "records/Invoice.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "support/Await.h"
#include "support/TestMain.h"
#include "support/TestServer.h"
#include "support/TestUser.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>

namespace {

// The value goes in as written, so a filter carries its operator inside it: item("colour",
// "eq.red") asks for colour equal to red, while item("limit", "5") is a plain parameter. The name
// is read as Latin-1, which suits the ASCII column names used here.
QueryItem item(const char* name, const QString& value)
{
    return QueryItem{QString::fromLatin1(name), value};
}

// Builds an equality filter on the id column: byId("t1") becomes id=eq.t1.
QueryItem byId(const QString& id)
{
    return item("id", QStringLiteral("eq.") + id);
}

// The failure of `call`; fails the test when it succeeds or throws anything else.
template <typename T>
SupabaseError rowsHttpFailure(QCoro::Task<T> call)
{
    try {
        // A QCoro task can be moved but not copied, so the parameter is handed on with std::move
        // and is spent afterwards.
        awaitTask(std::move(call));
    } catch (const SupabaseError& error) {
        return error;
    }
    // Reached only when the call ended normally. It throws because the function has no
    // SupabaseError to return at this point.
    throw std::runtime_error("the call did not fail with SupabaseError");
}

// Each row holds just the project and a numbered title, so newTasks(id, 3, "t") gives t0, t1 and
// t2. The remaining columns are left to the server, which the check of the default status depends
// on. A count of zero gives an empty array.
QJsonArray newTasks(const QString& projectId, int count, const QString& prefix)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        rows.append(QJsonObject{{QStringLiteral("project_id"), projectId},
                                {QStringLiteral("title"), prefix + QString::number(i)}});
    }
    return rows;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, after initTestCase. That order
// matters here, because later tests can meet rows stored by earlier ones.
class RowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void insertOneAndMany();
    void selectWithFilters();
    void selectFailures();
    void timestampFilterReachesServer();
    void conditionalUpdate();
    void updateFailures();
    void rowsOfOthersAreOutOfReach();
    void pagedSelectAcrossPages();
    void deleteByFilter();
    void remoteProcedures();
    void signedStorageLinks();

private:
    // Kept out of the slots section, since Qt Test would otherwise look at it as a test function.
    Project newProject(const QString& name);

    // Declared before the client, so that it is destroyed after it and the client doesn't outlive
    // the server it talks to.
    TestServer m_server;
    // Created in initTestCase rather than in a constructor, because the address and key are read
    // from the server once it has started.
    std::unique_ptr<Supabase> m_client;
    QString m_token;
    // Token of the second account, used to show that the first user's rows and files can't be
    // reached with it.
    QString m_otherToken;
    QString m_userId;
};

void RowsTest::initTestCase()
{
    // A failure here returns before the client exists. Qt Test then skips the test functions, so
    // they don't run with a null m_client.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_client = std::make_unique<Supabase>(BackendAddress{m_server.url().toString(), m_server.anonKey(), {}});
    // The tokens are taken from the sign-up answer itself; no separate sign-in follows.
    const auto signUp = [this](const QString& email) {
        return awaitTask(m_client->signUp(email, testPassword(), std::nullopt, QString())).tokens().value();
    };
    const AuthTokens tokens = signUp(QStringLiteral("rows@example.com"));
    m_token = tokens.access_token;
    // Kept for two later uses: as the expected owner of a new project and as the first folder of
    // the storage path.
    m_userId = tokens.user->id;
    m_otherToken = signUp(QStringLiteral("other@example.com")).access_token;
}

Project RowsTest::newProject(const QString& name)
{
    const QList<Project> rows = awaitTask(m_client->insert<Project>(
        QStringLiteral("projects"), m_token, QJsonObject{{QStringLiteral("name"), name}}));
    // Throws instead of using a QTest macro, because those macros leave with a bare return by
    // default, which a function returning a Project can't do.
    if (rows.size() != 1)
        throw std::runtime_error("no project was stored");
    return rows.first();
}

void RowsTest::insertOneAndMany()
{
    const Project project = newProject(QStringLiteral("Insert"));
    QCOMPARE(project.name, QStringLiteral("Insert"));
    // The request carried only a name, so the owner was filled in on the server's side and has to
    // match the user behind the token.
    QCOMPARE(project.user_id, m_userId);
    QVERIFY(project.created_at);

    // Three rows go out in one request and come back in the order sent, so index 2 holds "t2".
    const QList<TaskItem> tasks = awaitTask(m_client->insert<TaskItem>(
        QStringLiteral("tasks"), m_token, newTasks(project.id, 3, QStringLiteral("t"))));
    QCOMPARE(tasks.size(), 3);
    QCOMPARE(tasks.at(2).title, QStringLiteral("t2"));
    QCOMPARE(tasks.at(0).status, TaskStatus::notStarted); // the server's default

    // The stored row is there, but not as the asked-for record: the decoder's error.
    QVERIFY_THROWS_EXCEPTION(
        Json::DecodeError,
        awaitTask(m_client->insert<TaskItem>(QStringLiteral("projects"), m_token,
                                             QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}})));

    const SupabaseError unknownColumn = rowsHttpFailure(
        m_client->insert<TaskItem>(QStringLiteral("tasks"), m_token,
                                   QJsonObject{{QStringLiteral("project_id"), project.id},
                                               {QStringLiteral("colour"), QStringLiteral("red")}}));
    QVERIFY(unknownColumn.status() >= 400);
    // Only the presence of an error code is checked, not its value. The raw body is printed when
    // none can be read from it.
    QVERIFY2(Supabase::errorCode(unknownColumn), qPrintable(unknownColumn.body()));
}

void RowsTest::selectWithFilters()
{
    const Project project = newProject(QStringLiteral("Select"));
    awaitTask(m_client->insert<TaskItem>(QStringLiteral("tasks"), m_token,
                                         newTasks(project.id, 3, QStringLiteral("s"))));

    // Descending titles give s2, s1, s0. The last element is therefore s0, which the next query
    // looks up by id.
    const QList<TaskItem> ordered = awaitTask(m_client->select<TaskItem>(
        QStringLiteral("tasks"), m_token,
        {item("select", QStringLiteral("*")), item("project_id", QStringLiteral("eq.") + project.id),
         item("order", QStringLiteral("title.desc"))}));
    QCOMPARE(ordered.size(), 3);
    QCOMPARE(ordered.first().title, QStringLiteral("s2"));

    const QList<TaskItem> one = awaitTask(m_client->select<TaskItem>(
        QStringLiteral("tasks"), m_token,
        {item("select", QStringLiteral("*")), byId(ordered.last().id), item("limit", QStringLiteral("1"))}));
    // Compares whole records, so a read by id must give the same fields as the ordered read did.
    QCOMPARE(one, QList<TaskItem>{ordered.last()});

    // An id that no row has gives an empty list and not an error. This query also leaves out the
    // select parameter, which the other two send.
    const QList<TaskItem> none = awaitTask(m_client->select<TaskItem>(
        QStringLiteral("tasks"), m_token, {byId(QStringLiteral("00000000-0000-0000-0000-000000000000"))}));
    QVERIFY(none.isEmpty());

    // No query at all reads every reachable row.
    QVERIFY(awaitTask(m_client->select<Project>(QStringLiteral("projects"), m_token, {})).size() >= 1);
}

// Stores no rows of its own. The first check needs tasks left by the earlier tests, since an empty
// answer would hold no row that could break its record.
void RowsTest::selectFailures()
{
    // One row that breaks its record fails the whole answer.
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError, awaitTask(m_client->select<TaskItem>(
                                                    QStringLiteral("tasks"), m_token,
                                                    {item("select", QStringLiteral("id,title"))})));

    const SupabaseError unknownColumn = rowsHttpFailure(m_client->select<TaskItem>(
        QStringLiteral("tasks"), m_token, {item("colour", QStringLiteral("eq.red"))}));
    QCOMPARE(unknownColumn.status(), 400);
    // The code is PostgreSQL's own for an undefined column, passed through by the server and read
    // out of the error body.
    QCOMPARE(Supabase::errorCode(unknownColumn), std::optional<QString>(QStringLiteral("42703")));
    // The description is the short text: it opens with the status, closes with the code in
    // brackets, and must not contain the raw JSON body, hence the check for a brace.
    QVERIFY(unknownColumn.description().startsWith(QLatin1String("HTTP 400: ")));
    QVERIFY(unknownColumn.description().endsWith(QLatin1String(" (42703)")));
    QVERIFY(!unknownColumn.description().contains(u'{'));

    const SupabaseError badToken = rowsHttpFailure(
        m_client->select<TaskItem>(QStringLiteral("tasks"), QStringLiteral("not-a-token"), {}));
    QCOMPARE(badToken.status(), 401);
}

// The offset in the timestamp contains a plus sign, which is commonly read as a space when it
// stands unencoded in a query. The row is found only if the filter arrives with its plus sign
// intact.
void RowsTest::timestampFilterReachesServer()
{
    const Project project = newProject(QStringLiteral("Timestamps"));
    const TaskItem task = awaitTask(m_client->insert<TaskItem>(QStringLiteral("tasks"), m_token,
                                                               newTasks(project.id, 1, QStringLiteral("ts"))))
                              .first();
    const QString startedAt = QStringLiteral("2026-01-01T10:00:00+00:00");
    awaitTask(m_client->update<TaskItem>(QStringLiteral("tasks"), m_token, {byId(task.id)},
                                         QJsonObject{{QStringLiteral("started_at"), startedAt}}));

    const QList<TaskItem> found = awaitTask(
        m_client->select<TaskItem>(QStringLiteral("tasks"), m_token,
                                   {byId(task.id), item("started_at", QStringLiteral("eq.") + startedAt)}));
    QCOMPARE(found.size(), 1);
    // 10:00 at +01:00 is 09:00 UTC, so the stored 10:00 UTC is later and matches. Compared as
    // text, "+00:00" sorts before "+01:00" and the row would be missed, so this shows that
    // instants are compared.
    const QList<TaskItem> later = awaitTask(m_client->select<TaskItem>(
        QStringLiteral("tasks"), m_token,
        {byId(task.id), item("started_at", QStringLiteral("gt.2026-01-01T10:00:00+01:00"))}));
    QCOMPARE(later.size(), 1);
}

void RowsTest::conditionalUpdate()
{
    const Project project = newProject(QStringLiteral("Timer"));
    const TaskItem task =
        awaitTask(m_client->insert<TaskItem>(QStringLiteral("tasks"), m_token,
                                             newTasks(project.id, 1, QStringLiteral("timer"))))
            .first();
    // The two items both have to hold: the id matches, and the task either isn't in progress or
    // has no start time. A new task passes through its status.
    const QueryItems notRunning{byId(task.id),
                                item("or", QStringLiteral("(status.neq.in_progress,started_at.is.null)"))};
    // Both columns change in one update, which turns both alternatives of the filter false.
    // Without started_at the second attempt would still match through the null test and start the
    // task again.
    const QJsonObject start{{QStringLiteral("status"), QStringLiteral("in_progress")},
                            {QStringLiteral("started_at"), QStringLiteral("2026-01-01T10:00:00+00:00")}};

    const QList<TaskItem> started =
        awaitTask(m_client->update<TaskItem>(QStringLiteral("tasks"), m_token, notRunning, start));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().status, TaskStatus::inProgress);
    QCOMPARE(started.first().title, QStringLiteral("timer0")); // every column comes back

    // Started elsewhere already: nothing matches, nothing changes, no error.
    const QList<TaskItem> again =
        awaitTask(m_client->update<TaskItem>(QStringLiteral("tasks"), m_token, notRunning, start));
    QVERIFY(again.isEmpty());
}

void RowsTest::updateFailures()
{
    const Project project = newProject(QStringLiteral("Update"));
    // The column exists but the value isn't accepted, so the server refuses the update and the
    // client raises an HTTP error instead of a decoding one.
    const SupabaseError badStatus = rowsHttpFailure(
        m_client->update<Project>(QStringLiteral("projects"), m_token, {byId(project.id)},
                                  QJsonObject{{QStringLiteral("status"), QStringLiteral("lost")}}));
    QVERIFY(badStatus.status() >= 400);
    QVERIFY2(Supabase::errorCode(badStatus), qPrintable(badStatus.body()));

    // The change is made, but the answer is read as the wrong record.
    QVERIFY_THROWS_EXCEPTION(Json::DecodeError,
                             awaitTask(m_client->update<TaskItem>(
                                 QStringLiteral("projects"), m_token, {byId(project.id)},
                                 QJsonObject{{QStringLiteral("name"), QStringLiteral("Renamed")}})));
    // Reads the project back as the right record to prove the new name was stored. A DecodeError
    // from an update therefore doesn't mean that nothing was written.
    const QList<Project> renamed =
        awaitTask(m_client->select<Project>(QStringLiteral("projects"), m_token, {byId(project.id)}));
    QCOMPARE(renamed.first().name, QStringLiteral("Renamed"));
}

void RowsTest::rowsOfOthersAreOutOfReach()
{
    const Project project = newProject(QStringLiteral("Private"));
    // With the other user's token the project simply isn't among the rows, so both the read and
    // the update come back empty rather than failing.
    QVERIFY(awaitTask(m_client->select<Project>(QStringLiteral("projects"), m_otherToken, {byId(project.id)}))
                .isEmpty());
    QVERIFY(
        awaitTask(m_client->update<Project>(QStringLiteral("projects"), m_otherToken, {byId(project.id)},
                                            QJsonObject{{QStringLiteral("name"), QStringLiteral("Taken")}}))
            .isEmpty());
    // The empty answer above doesn't by itself prove that the row was left alone, so the owner
    // reads the name again.
    QCOMPARE(awaitTask(m_client->select<Project>(QStringLiteral("projects"), m_token, {byId(project.id)}))
                 .first()
                 .name,
             QStringLiteral("Private"));
}

void RowsTest::pagedSelectAcrossPages()
{
    const Project project = newProject(QStringLiteral("Paging"));
    // The limit of 5 doesn't cap selectAll: the reads below still expect 1000 and 2500 rows.
    // Ordering by the unique id keeps the pages from overlapping.
    const QueryItems query{item("select", QStringLiteral("*")),
                           item("project_id", QStringLiteral("eq.") + project.id),
                           item("order", QStringLiteral("id.asc")), item("limit", QStringLiteral("5"))};
    const auto readAll = [&] {
        return awaitTask(m_client->selectAll<TaskItem>(QStringLiteral("tasks"), m_token, query));
    };
    // The `first` argument keeps titles apart between calls. addTasks(1000, 0) sends four batches
    // of 250 with the prefixes p0-, p250-, p500- and p750-; qMin shortens the last batch when the
    // count isn't a multiple of 250.
    const auto addTasks = [&](int count, int first) {
        // Small batches, so that no single request nears the client's stall limit on a slow machine.
        for (int done = 0; done < count; done += 250) {
            awaitTask(m_client->insert<TaskItem>(
                QStringLiteral("tasks"), m_token,
                newTasks(project.id, qMin(250, count - done), QStringLiteral("p%1-").arg(first + done))));
        }
    };

    QVERIFY(readAll().isEmpty());
    addTasks(1000, 0); // exactly one full page: the empty second page ends the read
    QCOMPARE(readAll().size(), 1000);
    // Brings the total to 2500, which is two full pages and a half one, so this read ends on a
    // short page instead of an empty one.
    addTasks(1500, 1000);
    const QList<TaskItem> all = readAll();
    QCOMPARE(all.size(), 2500);
    // The ids are compared as text, so the server's order of ids has to agree with text order.
    QVERIFY(std::is_sorted(all.cbegin(), all.cend(),
                           [](const TaskItem& a, const TaskItem& b) { return a.id < b.id; }));
    // In a sorted list equal ids stand next to each other, so finding no equal neighbours means no
    // row was read twice. Together with the count of 2500, that also means none was skipped.
    QVERIFY(std::adjacent_find(all.cbegin(), all.cend(), [](const TaskItem& a, const TaskItem& b) {
                return a.id == b.id;
            }) == all.cend());

    // A failing page fails the whole read.
    QVERIFY_THROWS_EXCEPTION(
        Json::DecodeError, awaitTask(m_client->selectAll<TaskItem>(QStringLiteral("tasks"), m_token,
                                                                   {item("select", QStringLiteral("id"))})));
}

void RowsTest::deleteByFilter()
{
    const Project project = newProject(QStringLiteral("Delete"));
    const QList<TaskItem> tasks = awaitTask(m_client->insert<TaskItem>(
        QStringLiteral("tasks"), m_token, newTasks(project.id, 2, QStringLiteral("d"))));

    awaitTask(m_client->deleteFrom(QStringLiteral("tasks"), m_token, {byId(tasks.first().id)}));
    const QList<TaskItem> left = awaitTask(m_client->select<TaskItem>(
        QStringLiteral("tasks"), m_token, {item("project_id", QStringLiteral("eq.") + project.id)}));
    // The survivor is compared as a whole record with what the insert returned, so the delete must
    // not have touched it either.
    QCOMPARE(left, QList<TaskItem>{tasks.last()});

    // A filter that matches nothing is not an error.
    awaitTask(m_client->deleteFrom(QStringLiteral("tasks"), m_token, {byId(tasks.first().id)}));
    // Counted: what went, and nothing when nothing matched.
    QCOMPARE(awaitTask(m_client->deleteCounting(QStringLiteral("tasks"), m_token, {byId(tasks.first().id)})),
             0);
    // This task is still stored, so the count is 1; the task counted before it had already been
    // deleted.
    QCOMPARE(awaitTask(m_client->deleteCounting(QStringLiteral("tasks"), m_token, {byId(tasks.last().id)})),
             1);
    // Unlike a filter that matches nothing, a filter on a column the table doesn't have is an
    // error.
    const SupabaseError unknownColumn = rowsHttpFailure(
        m_client->deleteFrom(QStringLiteral("tasks"), m_token, {item("colour", QStringLiteral("eq.red"))}));
    QCOMPARE(unknownColumn.status(), 400);
}

void RowsTest::remoteProcedures()
{
    // The number is kept because the invoice further down is stored under it. The second call only
    // has to return a different one.
    const QString first = awaitTask(
        m_client->callRPCReturning<QString>(QStringLiteral("next_invoice_number"), m_token, QJsonObject()));
    QVERIFY(!first.isEmpty());
    QVERIFY(awaitTask(m_client->callRPCReturning<QString>(QStringLiteral("next_invoice_number"), m_token,
                                                          QJsonObject())) != first);

    // The result type doesn't matter here, as the call fails before there is a result to decode.
    // PGRST202 is PostgREST's code for a function it can't find.
    const SupabaseError unknown = rowsHttpFailure(
        m_client->callRPCReturning<QJsonValue>(QStringLiteral("no_such_procedure"), m_token, QJsonObject()));
    QCOMPARE(unknown.status(), 404);
    QCOMPARE(Supabase::errorCode(unknown), std::optional<QString>(QStringLiteral("PGRST202")));

    // An answer of another shape than asked for: the decoder's error.
    QVERIFY_THROWS_EXCEPTION(
        Json::DecodeError, awaitTask(m_client->callRPCReturning<qint64>(QStringLiteral("next_invoice_number"),
                                                                        m_token, QJsonObject())));

    // Uses the number drawn first, which no other invoice in this test takes. The amounts add up:
    // 100 plus 21 is 121.
    const Invoice invoice =
        awaitTask(
            m_client->insert<Invoice>(QStringLiteral("invoices"), m_token,
                                      QJsonObject{{QStringLiteral("number"), first},
                                                  {QStringLiteral("issued_at"), QStringLiteral("2026-12-13")},
                                                  {QStringLiteral("currency"), QStringLiteral("EUR")},
                                                  {QStringLiteral("subtotal"), 100},
                                                  {QStringLiteral("vat_amount"), 21},
                                                  {QStringLiteral("total"), 121}}))
            .first();
    // This variant of the call returns nothing to check, so its effect is seen by reading the
    // invoice again.
    awaitTask(m_client->callRPC(QStringLiteral("void_invoice"), m_token,
                                {{QStringLiteral("p_invoice_id"), invoice.id}}));
    const QList<Invoice> voided =
        awaitTask(m_client->select<Invoice>(QStringLiteral("invoices"), m_token, {byId(invoice.id)}));
    QCOMPARE(voided.first().status, InvoiceStatus::voided);
    // Voiding is final: setting the status to paid afterwards must be refused. The reason is
    // looked for in the raw body, because the test wants that particular rule and not just some
    // failure.
    const SupabaseError afterVoid = rowsHttpFailure(
        m_client->update<Invoice>(QStringLiteral("invoices"), m_token, {byId(invoice.id)},
                                  QJsonObject{{QStringLiteral("status"), QStringLiteral("paid")}}));
    QVERIFY2(afterVoid.body().contains(QLatin1String("invoice_void_final")), qPrintable(afterVoid.body()));
}

void RowsTest::signedStorageLinks()
{
    const QString bucket = QStringLiteral("invoice-templates");
    // The path begins with the user's id, and the space in the file name makes sure that links to
    // names needing encoding work.
    const QString path = m_userId + QStringLiteral("/invoices/INV 1.pdf");
    const QByteArray pdf = "%PDF-1.4 not much of a document";

    // The upload uses a plain network manager, so the client is exercised only for making the
    // link.
    QNetworkAccessManager manager;
    QUrl uploadUrl(m_server.url().toString());
    // setPath takes decoded text by default, so the space is left as it is and QUrl encodes it for
    // the request.
    uploadUrl.setPath(QStringLiteral("/storage/v1/object/") + bucket + u'/' + path);
    QNetworkRequest upload(uploadUrl);
    upload.setRawHeader("apikey", m_server.anonKey().toUtf8());
    upload.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    upload.setRawHeader("Content-Type", "application/pdf");
    // Lets the upload replace an object already stored at this path instead of being refused.
    upload.setRawHeader("x-upsert", "true");
    // The caller owns the reply. Being declared after the manager, it is deleted before it.
    std::unique_ptr<QNetworkReply> stored(manager.post(upload, pdf));
    QCoro::waitFor(qCoro(stored.get()).waitForFinished());
    QCOMPARE(stored->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);

    const QUrl link = awaitTask(m_client->signedURL(bucket, path, 600, m_token));
    QVERIFY(
        link.toString().startsWith(m_server.url().toString() + QStringLiteral("/storage/v1/object/sign/")));
    // The token in the query is what grants access, which is why the download below can go without
    // the apikey and Authorization headers.
    QVERIFY(QUrlQuery(link).hasQueryItem(QStringLiteral("token")));
    // The link opens without any header.
    std::unique_ptr<QNetworkReply> download(manager.get(QNetworkRequest(link)));
    QCoro::waitFor(qCoro(download.get()).waitForFinished());
    QCOMPARE(download->readAll(), pdf);

    // A link isn't handed out for an object that doesn't exist: the failure comes when signing,
    // not when downloading.
    const SupabaseError missing =
        rowsHttpFailure(m_client->signedURL(bucket, m_userId + QStringLiteral("/nothing.pdf"), 600, m_token));
    QCOMPARE(missing.status(), 404);
    // The object exists but belongs to the first user. Only some error status is required, as the
    // test doesn't fix which one.
    QVERIFY(rowsHttpFailure(m_client->signedURL(bucket, path, 600, m_otherToken)).status() >= 400);
}

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
VORNELO_TEST_GUILESS_MAIN(RowsTest)
#include "tst_backendrows.moc"
