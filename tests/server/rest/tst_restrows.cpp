#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QRegularExpression
    storedTimestamp(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{6}\+00:00$)"));

QStringList titlesOf(const HttpReply& reply, const QString& key = QStringLiteral("title"))
{
    QStringList titles;
    for (const QJsonValue& row : reply.rows()) {
        titles.append(row.toObject().value(key).toString());
    }
    return titles;
}

QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QJsonObject restRowsObject(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// The row interface over HTTP for one user's own rows: defaults, answer types,
// the filter, order and embedding grammar, the timer's conditional updates,
// and the errors of bad requests, which change nothing.
class TestRestRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaults_data();
    void defaults();
    void answerTypes();
    void filters_data();
    void filters();
    void order_data();
    void order();
    void repeatedShapes_data();
    void repeatedShapes();
    void answerKeysFollowTheSelect();
    void aShapeReadByAnotherCallerShowsOnlyOwnRows();
    void embedding();
    void timerClaim_data();
    void timerClaim();
    void repeatedTimerEntryIsRefused();
    void everyUpdateStampsAMomentOfItsOwn();
    void anUpdateStampsPastAStampFromAhead_data();
    void anUpdateStampsPastAStampFromAhead();
    void preferences();
    void singleObject_data();
    void singleObject();
    void rangesAndCounts_data();
    void rangesAndCounts();
    void readsAreCapped();
    void insertTakesNamedColumns();
    void badRequests_data();
    void badRequests();
    void filterTrees_data();
    void filterTrees();
    void badWritesChangeNothing();
    void callers_data();
    void callers();

private:
    QString insertId(const QString& table, const QJsonObject& row);

    TestServer m_server;
    std::unique_ptr<HttpTestClient> m_client;
    TestUser m_alice;
    QString m_project;
    QString m_fixtureProject;
};

QString TestRestRows::insertId(const QString& table, const QJsonObject& row)
{
    const HttpReply reply = m_client->post(table, m_alice, row);
    if (reply.status != 201) {
        qWarning() << table << reply.status << reply.body;
    }
    return reply.row().value(QStringLiteral("id")).toString();
}

void TestRestRows::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_client = std::make_unique<HttpTestClient>(m_server);
    m_alice = m_client->signUp(QStringLiteral("alice@example.com"));
    QVERIFY(!m_alice.id.isEmpty());
    m_project = insertId(QStringLiteral("projects"), {{QStringLiteral("user_id"), m_alice.id},
                                                      {QStringLiteral("name"), QStringLiteral("Garden")},
                                                      {QStringLiteral("status"), QStringLiteral("active")}});
    QVERIFY(!m_project.isEmpty());

    // Five tasks to filter and order.
    m_fixtureProject =
        insertId(QStringLiteral("projects"), {{QStringLiteral("user_id"), m_alice.id},
                                              {QStringLiteral("name"), QStringLiteral("Fixture")}});
    const QList<QJsonObject> tasks{
        restRowsObject(R"({"title": "Alpha", "priority": "high", "hourly_rate": 50, "due_date": "2026-01-10",
                   "started_at": "2026-12-13T06:49:19Z", "status": "in_progress"})"),
        restRowsObject(
            R"({"title": "beta", "priority": "low", "hourly_rate": 62.5, "due_date": "2026-02-01"})"),
        restRowsObject(R"({"title": "Gamma ray", "priority": "medium", "description": "100% done"})"),
        restRowsObject(R"({"title": "delta", "priority": "high", "hourly_rate": 80, "status": "completed"})"),
        restRowsObject(
            R"({"title": "Épée", "priority": "low", "hourly_rate": 50, "due_date": "2026-01-10"})"),
    };
    for (QJsonObject task : tasks) {
        task.insert(QStringLiteral("user_id"), m_alice.id);
        task.insert(QStringLiteral("project_id"), m_fixtureProject);
        QVERIFY(!insertId(QStringLiteral("tasks"), task).isEmpty());
    }
}

void TestRestRows::defaults_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<QJsonObject>("expected");
    QTest::newRow("project") << "projects" << restRowsObject(R"({"name": "New"})")
                             << restRowsObject(R"({"status": "active", "team_id": null, "billing": null})");
    QTest::newRow("task") << "tasks" << restRowsObject(R"({"title": "Fresh", "priority": "low"})")
                          << restRowsObject(
                                 R"({"status": "not_started", "time_spent_seconds": 0, "started_at": null,
                                        "attachments": null})");
    QTest::newRow("client") << "clients" << restRowsObject(R"({"name": "Acme BV", "lat": 52})")
                            << restRowsObject(R"({"archived": false, "lat": 52.0, "team_id": null})");
    QTest::newRow("trip without user")
        << "trips" << restRowsObject(R"({"started_at": "2026-12-13T08:00:00Z", "distance_m": 12500,
                                                     "mode": "car", "source": "manual", "kind": "business",
                                                     "billable": true})")
        << restRowsObject(R"({"ended_at": null, "route": null, "billable": true})");
    QTest::newRow("template") << "invoice_templates" << restRowsObject(R"({"name": "Plain", "style": {}})")
                              << restRowsObject(R"({"is_default": false, "style": {}})");
}

void TestRestRows::defaults()
{
    QFETCH(QString, table);
    QFETCH(QJsonObject, row);
    QFETCH(QJsonObject, expected);
    if (table == QStringLiteral("tasks")) {
        row.insert(QStringLiteral("project_id"), m_project);
    }
    const HttpReply reply = m_client->post(table, m_alice, row);
    QCOMPARE(reply.status, 201);
    QCOMPARE(reply.rows().size(), 1);
    const QJsonObject stored = reply.row();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        QCOMPARE(stored.value(it.key()), it.value());
    }
    QCOMPARE(stored.value(QStringLiteral("user_id")).toString(), m_alice.id);
    QVERIFY(QRegularExpression(
                QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                .match(stored.value(QStringLiteral("id")).toString())
                .hasMatch());
    QVERIFY(storedTimestamp.match(stored.value(QStringLiteral("created_at")).toString()).hasMatch());
}

void TestRestRows::answerTypes()
{
    const QJsonObject task{
        {QStringLiteral("user_id"), m_alice.id},
        {QStringLiteral("project_id"), m_project},
        {QStringLiteral("title"), QStringLiteral("Typed")},
        {QStringLiteral("priority"), QStringLiteral("medium")},
        {QStringLiteral("due_date"), QStringLiteral("2026-12-24T10:00:00Z")},
        {QStringLiteral("hourly_rate"), 62.5},
        {QStringLiteral("started_at"), QStringLiteral("2026-12-13T07:49:19.5+01:00")},
        {QStringLiteral("attachments"),
         restRowsObject(R"({"_position": 3, "_subtasks": [{"id": "s", "title": "t",
                                                  "done": true}]})")},
        {QStringLiteral("billing"),
         restRowsObject(R"({"model": "per_unit", "unit_price": 12, "travel": {"mode": "per_km"}})")},
    };
    const HttpReply created = m_client->post(QStringLiteral("tasks"), m_alice, task);
    QCOMPARE(created.status, 201);
    const QJsonObject row = created.row();
    QCOMPARE(row.value(QStringLiteral("due_date")).toString(), QStringLiteral("2026-12-24"));
    QCOMPARE(row.value(QStringLiteral("started_at")).toString(),
             QStringLiteral("2026-12-13T06:49:19.500000+00:00"));
    QCOMPARE(row.value(QStringLiteral("hourly_rate")).toDouble(), 62.5);
    QVERIFY(row.value(QStringLiteral("time_spent_seconds")).isDouble());
    QCOMPARE(row.value(QStringLiteral("attachments")), task.value(QStringLiteral("attachments")));
    QCOMPARE(row.value(QStringLiteral("billing")), task.value(QStringLiteral("billing")));
    QVERIFY(row.value(QStringLiteral("total_price")).isNull());

    // A read answers the same row as the insert did.
    const HttpReply read = m_client->get(
        QStringLiteral("tasks?select=*&id=eq.") + row.value(QStringLiteral("id")).toString(), m_alice);
    QCOMPARE(read.status, 200);
    QCOMPARE(read.row(), row);

    // A JSON array in a json column; the update is stamped.
    QTest::qWait(5);
    const HttpReply patched =
        m_client->patch(QStringLiteral("tasks?id=eq.") + row.value(QStringLiteral("id")).toString(), m_alice,
                        QJsonObject{{QStringLiteral("attachments"), QJsonArray{}}});
    QCOMPARE(patched.row().value(QStringLiteral("attachments")), QJsonValue(QJsonArray{}));
    QVERIFY(patched.row().value(QStringLiteral("updated_at")).toString() >
            row.value(QStringLiteral("updated_at")).toString());
}

void TestRestRows::filters_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    const QStringList all{QStringLiteral("Alpha"), QStringLiteral("Gamma ray"), QStringLiteral("beta"),
                          QStringLiteral("delta"), QStringLiteral("Épée")};
    QTest::newRow("eq") << "priority=eq.high" << words("Alpha|delta");
    QTest::newRow("neq") << "priority=neq.high" << words("Gamma ray|beta|Épée");
    QTest::newRow("gt number") << "hourly_rate=gt.50" << words("beta|delta");
    QTest::newRow("gte number") << "hourly_rate=gte.62.5" << words("beta|delta");
    QTest::newRow("lt and lte") << "hourly_rate=lt.80&hourly_rate=lte.50" << words("Alpha|Épée");
    QTest::newRow("date") << "due_date=eq.2026-01-10" << words("Alpha|Épée");
    QTest::newRow("like") << "title=like.*ta" << words("beta|delta");
    QTest::newRow("like is case-sensitive") << "title=like.a*" << QStringList{};
    QTest::newRow("ilike") << "title=ilike.a*" << words("Alpha");
    QTest::newRow("ilike folds accents' case") << "title=ilike.%C3%A9P%C3%89E" << words("Épée");
    QTest::newRow("like percent is literal when escaped")
        << "description=like.100%5C%25*" << words("Gamma ray");
    QTest::newRow("like underscore") << "title=like.b_ta" << words("beta");
    QTest::newRow("is null") << "hourly_rate=is.null" << words("Gamma ray");
    QTest::newRow("not is null") << "due_date=not.is.null" << words("Alpha|beta|Épée");
    QTest::newRow("in") << "priority=in.(low,medium)" << words("Gamma ray|beta|Épée");
    QTest::newRow("not in") << "priority=not.in.(low,medium)" << words("Alpha|delta");
    QTest::newRow("empty in") << "priority=in.()" << QStringList{};
    QTest::newRow("or") << "or=(status.eq.completed,hourly_rate.eq.62.5)" << words("beta|delta");
    QTest::newRow("nested and in or")
        << "or=(and(priority.eq.high,hourly_rate.lt.60),title.eq.Gamma%20ray)" << words("Alpha|Gamma ray");
    QTest::newRow("not.or") << "not.or=(priority.eq.high,priority.eq.low)" << words("Gamma ray");
    QTest::newRow("timer free") << "or=(status.neq.in_progress,started_at.is.null)"
                                << words("Gamma ray|beta|delta|Épée");
    QTest::newRow("instant with Z") << "started_at=eq.2026-12-13T06:49:19Z" << words("Alpha");
    QTest::newRow("instant with offset") << "started_at=eq.2026-12-13T07:49:19%2B01:00" << words("Alpha");
    QTest::newRow("instant later") << "started_at=gt.2026-12-13T06:49:19.000001Z" << QStringList{};
    QTest::newRow("upper-case uuid") << "project_id=eq.FIXTURE" << all;
}

void TestRestRows::filters()
{
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    query.replace(QStringLiteral("FIXTURE"), m_fixtureProject.toUpper());
    const HttpReply reply = m_client->get(QStringLiteral("tasks?select=title&project_id=eq.") +
                                              m_fixtureProject + QLatin1Char('&') + query,
                                          m_alice);
    QCOMPARE(reply.status, 200);
    QStringList found = titlesOf(reply);
    found.sort();
    titles.sort();
    QCOMPARE(found, titles);
}

void TestRestRows::order_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("nulls last when ascending")
        << "order=hourly_rate.asc,title.asc" << words("Alpha|Épée|beta|delta|Gamma ray");
    QTest::newRow("nulls first when descending")
        << "order=hourly_rate.desc,title.asc" << words("Gamma ray|delta|beta|Alpha|Épée");
    QTest::newRow("nulls placed by hand")
        << "order=due_date.asc.nullsfirst,title.desc" << words("delta|Gamma ray|Épée|Alpha|beta");
    QTest::newRow("limit and offset") << "order=title.asc&limit=2&offset=1" << words("Gamma ray|beta");
    QTest::newRow("offset alone") << "order=title.asc&offset=4" << words("Épée");
    QTest::newRow("limit zero") << "limit=0" << QStringList{};
}

void TestRestRows::order()
{
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    const HttpReply reply = m_client->get(QStringLiteral("tasks?select=title&project_id=eq.") +
                                              m_fixtureProject + QLatin1Char('&') + query,
                                          m_alice);
    QCOMPARE(reply.status, 200);
    QCOMPARE(titlesOf(reply), titles);
}

// A read whose query differs from an earlier one only in its values answers
// for its own values, through the statement the earlier one built.
void TestRestRows::repeatedShapes_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("firstTitles");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("secondTitles");
    QTest::newRow("filter value") << "priority=eq.high" << words("Alpha|delta") << "priority=eq.low"
                                  << words("beta|Épée");
    QTest::newRow("values in a group")
        << "or=(priority.eq.medium,hourly_rate.eq.80)" << words("Gamma ray|delta")
        << "or=(priority.eq.low,hourly_rate.eq.50)" << words("Alpha|beta|Épée");
    QTest::newRow("like pattern") << "title=like.*ta" << words("beta|delta") << "title=like.G*"
                                  << words("Gamma ray");
    QTest::newRow("is operand") << "hourly_rate=is.null" << words("Gamma ray") << "hourly_rate=is.not_null"
                                << words("Alpha|beta|delta|Épée");
    QTest::newRow("list length") << "priority=in.(high)" << words("Alpha|delta") << "priority=in.(low,medium)"
                                 << words("Gamma ray|beta|Épée");
    QTest::newRow("negation") << "priority=eq.high" << words("Alpha|delta") << "priority=not.eq.high"
                              << words("Gamma ray|beta|Épée");
    QTest::newRow("page") << "order=title.asc&limit=2" << words("Alpha|Gamma ray")
                          << "order=title.asc&limit=2&offset=2" << words("beta|delta");
    QTest::newRow("direction") << "order=title.asc&limit=2" << words("Alpha|Gamma ray")
                               << "order=title.desc&limit=2" << words("delta|Épée");
}

void TestRestRows::repeatedShapes()
{
    QFETCH(QString, first);
    QFETCH(QStringList, firstTitles);
    QFETCH(QString, second);
    QFETCH(QStringList, secondTitles);
    const QString base =
        QStringLiteral("tasks?select=title&project_id=eq.") + m_fixtureProject + QLatin1Char('&');
    for (const auto& [query, titles] :
         {std::pair(first, firstTitles), std::pair(second, secondTitles), std::pair(first, firstTitles)}) {
        const HttpReply reply = m_client->get(base + query, m_alice);
        QCOMPARE(reply.status, 200);
        QStringList found = titlesOf(reply);
        found.sort();
        QStringList expected = titles;
        expected.sort();
        QCOMPARE(found, expected);
    }
}

void TestRestRows::answerKeysFollowTheSelect()
{
    for (const QString& key : {QStringLiteral("name"), QStringLiteral("label")}) {
        const HttpReply reply =
            m_client->get(QStringLiteral("tasks?select=%1:title&project_id=eq.%2&priority=eq.medium")
                              .arg(key, m_fixtureProject),
                          m_alice);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.row().keys(), QStringList{key});
        QCOMPARE(reply.row().value(key).toString(), QStringLiteral("Gamma ray"));
    }
}

void TestRestRows::aShapeReadByAnotherCallerShowsOnlyOwnRows()
{
    const TestUser bob = m_client->signUp(QStringLiteral("bob.shapes@example.com"));
    QVERIFY(!bob.id.isEmpty());
    const QString query = QStringLiteral("tasks?select=title&project_id=eq.") + m_fixtureProject;
    QCOMPARE(m_client->get(query, m_alice).rows().size(), 5);
    const HttpReply bobs = m_client->get(query, bob);
    QCOMPARE(bobs.status, 200);
    QCOMPARE(bobs.rows().size(), 0);
    QCOMPARE(m_client->get(query, m_alice).rows().size(), 5);
}

void TestRestRows::embedding()
{
    const QString task = insertId(QStringLiteral("tasks"),
                                  {{QStringLiteral("user_id"), m_alice.id},
                                   {QStringLiteral("project_id"), m_project},
                                   {QStringLiteral("title"), QStringLiteral("Billed")},
                                   {QStringLiteral("priority"), QStringLiteral("low")},
                                   {QStringLiteral("billing"), restRowsObject(R"({"model": "daily"})")}});
    const QString entry = insertId(QStringLiteral("time_entries"),
                                   {{QStringLiteral("user_id"), m_alice.id},
                                    {QStringLiteral("task_id"), task},
                                    {QStringLiteral("project_id"), m_project},
                                    {QStringLiteral("started_at"), QStringLiteral("2026-12-01T09:00:00Z")},
                                    {QStringLiteral("ended_at"), QStringLiteral("2026-12-01T10:00:00Z")},
                                    {QStringLiteral("duration_seconds"), 3600}});
    const QString invoice =
        insertId(QStringLiteral("invoices"), restRowsObject(R"({"number": "X-1", "issued_at": "2026-12-13",
        "currency": "EUR", "subtotal": 100, "vat_amount": 21, "total": 121, "status": "sent"})"));
    QVERIFY(!invoice.isEmpty());
    const HttpReply link = m_client->post(QStringLiteral("invoice_entries"), m_alice,
                                          QJsonArray{QJsonObject{{QStringLiteral("invoice_id"), invoice},
                                                                 {QStringLiteral("time_entry_id"), entry}}});
    QCOMPARE(link.status, 201);

    const HttpReply nested = m_client->get(
        QStringLiteral("invoice_entries?select=id,time_entry_id,invoice:invoices(status),"
                       "entry:time_entries(task_id,task:tasks(project_id,billing))&order=id.asc"),
        m_alice);
    QCOMPARE(nested.status, 200);
    QCOMPARE(nested.rows().size(), 1);
    const QJsonObject row = nested.row();
    QCOMPARE(row.keys(), (words("entry|id|invoice|time_entry_id")));
    QCOMPARE(row.value(QStringLiteral("invoice")).toObject(), restRowsObject(R"({"status": "sent"})"));
    const QJsonObject embeddedEntry = row.value(QStringLiteral("entry")).toObject();
    QCOMPARE(embeddedEntry.value(QStringLiteral("task_id")).toString(), task);
    QCOMPARE(embeddedEntry.value(QStringLiteral("task")).toObject(),
             QJsonObject({{QStringLiteral("project_id"), m_project},
                          {QStringLiteral("billing"), restRowsObject(R"({"model": "daily"})")}}));

    // A line without a task embeds null; the embedded table's own name is the default key.
    const HttpReply line = m_client->post(QStringLiteral("invoice_lines"), m_alice,
                                          QJsonObject{{QStringLiteral("invoice_id"), invoice},
                                                      {QStringLiteral("pool_project_id"), m_project},
                                                      {QStringLiteral("title"), QStringLiteral("Pool")},
                                                      {QStringLiteral("quantity"), 1},
                                                      {QStringLiteral("unit_price"), 100},
                                                      {QStringLiteral("amount"), 100},
                                                      {QStringLiteral("order_index"), 0}});
    QCOMPARE(line.status, 201);
    const HttpReply lines = m_client->get(
        QStringLiteral("invoice_lines?select=id,task_id,pool_project_id,task:tasks(project_id,billing),"
                       "invoices(status)&or=(task_id.not.is.null,pool_project_id.not.is.null)&order=id.asc"),
        m_alice);
    QCOMPARE(lines.status, 200);
    QCOMPARE(lines.rows().size(), 1);
    QVERIFY(lines.row().value(QStringLiteral("task")).isNull());
    QCOMPARE(lines.row().value(QStringLiteral("invoices")).toObject(),
             restRowsObject(R"({"status": "sent"})"));

    const HttpReply unknown = m_client->get(QStringLiteral("tasks?select=id,invoices(id)"), m_alice);
    QCOMPARE(unknown.status, 400);
    QCOMPARE(unknown.code(), QStringLiteral("PGRST200"));
}

void TestRestRows::timerClaim_data()
{
    QTest::addColumn<QString>("claimedStart");
    QTest::addColumn<bool>("claimed");
    QTest::newRow("Z") << "2026-12-13T06:49:19Z" << true;
    QTest::newRow("+00:00 as sent") << "2026-12-13T06:49:19+00:00" << true;
    QTest::newRow("+00:00 encoded") << "2026-12-13T06:49:19%2B00:00" << true;
    QTest::newRow("stored form encoded") << "2026-12-13T06:49:19.000000%2B00:00" << true;
    QTest::newRow("another second") << "2026-12-13T06:49:20Z" << false;
}

void TestRestRows::timerClaim()
{
    QFETCH(QString, claimedStart);
    QFETCH(bool, claimed);
    const QString task =
        insertId(QStringLiteral("tasks"), {{QStringLiteral("user_id"), m_alice.id},
                                           {QStringLiteral("project_id"), m_project},
                                           {QStringLiteral("title"), QStringLiteral("Timed")},
                                           {QStringLiteral("priority"), QStringLiteral("low")}});
    const QString startQuery =
        QStringLiteral("tasks?id=eq.%1&or=(status.neq.in_progress,started_at.is.null)").arg(task);
    const QJsonObject start{{QStringLiteral("started_at"), QStringLiteral("2026-12-13T06:49:19Z")},
                            {QStringLiteral("status"), QStringLiteral("in_progress")}};
    const HttpReply started = m_client->patch(startQuery, m_alice, start);
    QCOMPARE(started.status, 200);
    QCOMPARE(started.rows().size(), 1);
    QCOMPARE(started.row().value(QStringLiteral("started_at")).toString(),
             QStringLiteral("2026-12-13T06:49:19.000000+00:00"));

    // A second start finds the row running: nothing changes, the answer is empty.
    const HttpReply again = m_client->patch(startQuery, m_alice, start);
    QCOMPARE(again.status, 200);
    QCOMPARE(again.rows().size(), 0);

    const QString claimQuery =
        QStringLiteral("tasks?id=eq.%1&status=eq.in_progress&started_at=eq.%2").arg(task, claimedStart);
    const QJsonObject stop{{QStringLiteral("started_at"), QJsonValue::Null},
                           {QStringLiteral("status"), QStringLiteral("not_started")},
                           {QStringLiteral("time_spent_seconds"), 60}};
    const HttpReply claim = m_client->patch(claimQuery, m_alice, stop);
    QCOMPARE(claim.status, 200);
    QCOMPARE(claim.rows().size(), claimed ? 1 : 0);
    const HttpReply row =
        m_client->get(QStringLiteral("tasks?select=status,time_spent_seconds&id=eq.") + task, m_alice);
    QCOMPARE(row.row().value(QStringLiteral("status")).toString(),
             claimed ? QStringLiteral("not_started") : QStringLiteral("in_progress"));
    QCOMPARE(row.row().value(QStringLiteral("time_spent_seconds")).toInt(), claimed ? 60 : 0);
}

void TestRestRows::repeatedTimerEntryIsRefused()
{
    const QString task =
        insertId(QStringLiteral("tasks"), {{QStringLiteral("user_id"), m_alice.id},
                                           {QStringLiteral("project_id"), m_project},
                                           {QStringLiteral("title"), QStringLiteral("Twice")},
                                           {QStringLiteral("priority"), QStringLiteral("low")}});
    QJsonObject entry{{QStringLiteral("user_id"), m_alice.id},
                      {QStringLiteral("task_id"), task},
                      {QStringLiteral("project_id"), m_project},
                      {QStringLiteral("started_at"), QStringLiteral("2026-12-13T06:49:19+00:00")},
                      {QStringLiteral("ended_at"), QStringLiteral("2026-12-13T07:49:19Z")},
                      {QStringLiteral("duration_seconds"), 3600},
                      {QStringLiteral("logged_by_user_id"), m_alice.id},
                      {QStringLiteral("logged_by_email"), m_alice.email}};
    QCOMPARE(m_client->post(QStringLiteral("time_entries"), m_alice, entry).status, 201);
    // The same start written the other way is the same instant.
    entry.insert(QStringLiteral("started_at"), QStringLiteral("2026-12-13T06:49:19Z"));
    const HttpReply repeated = m_client->post(QStringLiteral("time_entries"), m_alice, entry);
    QCOMPARE(repeated.status, 409);
    QCOMPARE(repeated.code(), QStringLiteral("23505"));
    QVERIFY(repeated.body.contains("23505"));
    QCOMPARE(
        m_client->get(QStringLiteral("time_entries?select=id&task_id=eq.") + task, m_alice).rows().size(), 1);
}

// Writes conditional on the `updated_at` they read (subtask ticks from two
// devices) rely on every update leaving a stamp no earlier write had, also
// for updates that follow each other within one millisecond.
void TestRestRows::everyUpdateStampsAMomentOfItsOwn()
{
    const QString task =
        insertId(QStringLiteral("tasks"), {{QStringLiteral("user_id"), m_alice.id},
                                           {QStringLiteral("project_id"), m_project},
                                           {QStringLiteral("title"), QStringLiteral("Ticked")},
                                           {QStringLiteral("priority"), QStringLiteral("low")}});
    const auto conditionalRename = [&](const QString& readStamp, int round) {
        const QString query =
            QStringLiteral("tasks?id=eq.%1&updated_at=eq.%2")
                .arg(task, QString(readStamp).replace(QLatin1Char('+'), QStringLiteral("%2B")));
        return m_client->patch(query, m_alice,
                               QJsonObject{{QStringLiteral("title"), QStringLiteral("Round %1").arg(round)}});
    };
    QString stamp = m_client->get(QStringLiteral("tasks?select=updated_at&id=eq.") + task, m_alice)
                        .row()
                        .value(QStringLiteral("updated_at"))
                        .toString();
    QString before;
    for (int round = 0; round < 30; ++round) {
        const HttpReply written = conditionalRename(stamp, round);
        QCOMPARE(written.rows().size(), 1);
        const QString next = written.row().value(QStringLiteral("updated_at")).toString();
        QVERIFY2(next > stamp, qPrintable(next + QStringLiteral(" after ") + stamp));
        before = stamp;
        stamp = next;
    }
    // A writer still holding the stamp before the last write changes nothing.
    QCOMPARE(conditionalRename(before, 99).rows().size(), 0);
    QCOMPARE(m_client->get(QStringLiteral("tasks?select=title&id=eq.") + task, m_alice)
                 .row()
                 .value(QStringLiteral("title"))
                 .toString(),
             QStringLiteral("Round 29"));
}

// A row inserted with a stamp of its own ahead of the clock (a device whose
// clock runs fast): its next update is stamped past that stamp, as the hosted
// backend's trigger does, so a client that holds the inserted row takes the
// update as the newer version.
void TestRestRows::anUpdateStampsPastAStampFromAhead_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QJsonObject>("row");
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<QString>("ahead");
    const QString anHour =
        QDateTime::currentDateTimeUtc().addSecs(3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
        QStringLiteral("000+00:00");
    QTest::newRow("a task an hour ahead")
        << QStringLiteral("tasks")
        << QJsonObject{{QStringLiteral("user_id"), m_alice.id},
                       {QStringLiteral("project_id"), m_project},
                       {QStringLiteral("title"), QStringLiteral("Ahead")},
                       {QStringLiteral("priority"), QStringLiteral("low")}}
        << QJsonObject{{QStringLiteral("title"), QStringLiteral("Renamed")}} << anHour;
    QTest::newRow("a project a day ahead, in another zone")
        << QStringLiteral("projects") << QJsonObject{{QStringLiteral("name"), QStringLiteral("Ahead")}}
        << QJsonObject{{QStringLiteral("name"), QStringLiteral("Renamed")}}
        << QDateTime::currentDateTimeUtc().addDays(1).toOffsetFromUtc(-5 * 3600).toString(Qt::ISODateWithMs);
}

void TestRestRows::anUpdateStampsPastAStampFromAhead()
{
    QFETCH(QString, table);
    QFETCH(QJsonObject, row);
    QFETCH(QJsonObject, change);
    QFETCH(QString, ahead);
    row.insert(QStringLiteral("updated_at"), ahead);
    const HttpReply created = m_client->post(table, m_alice, row);
    QCOMPARE(created.status, 201);
    const QString inserted = created.row().value(QStringLiteral("updated_at")).toString();
    QCOMPARE(QDateTime::fromString(inserted, Qt::ISODateWithMs),
             QDateTime::fromString(ahead, Qt::ISODateWithMs));

    const QString id = created.row().value(QStringLiteral("id")).toString();
    QString stamp = inserted;
    for (int round = 0; round < 2; ++round) {
        const HttpReply changed = m_client->patch(table + QStringLiteral("?id=eq.") + id, m_alice, change);
        QCOMPARE(changed.rows().size(), 1);
        const QString next = changed.row().value(QStringLiteral("updated_at")).toString();
        QVERIFY2(next > stamp, qPrintable(next + QStringLiteral(" after ") + stamp));
        stamp = next;
    }
}

void TestRestRows::preferences()
{
    const HttpTestClient::Options minimal = HttpTestClient::rowOptions(m_alice, false);
    const QJsonObject project{{QStringLiteral("name"), QStringLiteral("Quiet")}};
    const HttpReply inserted = m_client->send("POST", "rest/v1/projects", compact(project), minimal);
    QCOMPARE(inserted.status, 201);
    QVERIFY(inserted.body.isEmpty());
    const QString id = m_client->get(QStringLiteral("projects?select=id&name=eq.Quiet"), m_alice)
                           .row()
                           .value(QStringLiteral("id"))
                           .toString();
    const HttpReply patched =
        m_client->send("PATCH", "rest/v1/projects?id=eq." + id.toUtf8(),
                       compact(QJsonObject{{QStringLiteral("status"), QStringLiteral("archived")}}), minimal);
    QCOMPARE(patched.status, 204);
    const HttpReply selected =
        m_client->patch(QStringLiteral("projects?select=name,status&id=eq.") + id, m_alice,
                        QJsonObject{{QStringLiteral("name"), QStringLiteral("Quieter")}});
    QCOMPARE(selected.row(), restRowsObject(R"({"name": "Quieter", "status": "archived"})"));
    const HttpReply deleted = m_client->remove(QStringLiteral("projects?select=name&id=eq.") + id, m_alice);
    QCOMPARE(deleted.status, 200);
    QCOMPARE(deleted.row(), restRowsObject(R"({"name": "Quieter"})"));
    const HttpReply deletedAgain =
        m_client->send("DELETE", "rest/v1/projects?id=eq." + id.toUtf8(), {}, minimal);
    QCOMPARE(deletedAgain.status, 204);
    QVERIFY(deletedAgain.body.isEmpty());
}

void TestRestRows::singleObject_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer"); // the object answered, or the error's details
    QTest::newRow("one row") << QByteArray("GET") << "tasks?select=title,priority&title=eq.Alpha"
                             << QByteArray() << 200 << R"({"title":"Alpha","priority":"high"})";
    QTest::newRow("no row") << QByteArray("GET") << "tasks?select=title&title=eq.Nothing" << QByteArray()
                            << 406 << "The result contains 0 rows";
    QTest::newRow("two rows") << QByteArray("GET")
                              << "tasks?select=title&priority=eq.high&order=title&project_id=eq.FIXTURE"
                              << QByteArray() << 406 << "The result contains 2 rows";
    QTest::newRow("update of one row")
        << QByteArray("PATCH") << "tasks?select=title,description&title=eq.beta"
        << QByteArray(R"({"description":"one"})") << 200 << R"({"title":"beta","description":"one"})";
    // The write is undone: the two rows keep their descriptions.
    QTest::newRow("update of two rows")
        << QByteArray("PATCH") << "tasks?select=title&priority=eq.low&project_id=eq.FIXTURE"
        << QByteArray(R"({"description":"two"})") << 406 << "The result contains 2 rows";
    QTest::newRow("insert of one row") << QByteArray("POST") << "projects?select=name"
                                       << QByteArray(R"({"name":"Single"})") << 201 << R"({"name":"Single"})";
    QTest::newRow("insert of two rows")
        << QByteArray("POST") << "projects?select=name" << QByteArray(R"([{"name":"Pair"},{"name":"Pair"}])")
        << 406 << "The result contains 2 rows";
    QTest::newRow("delete of no row") << QByteArray("DELETE") << "projects?name=eq.Nothing" << QByteArray()
                                      << 406 << "The result contains 0 rows";
}

void TestRestRows::singleObject()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, answer);
    path.replace(QStringLiteral("FIXTURE"), m_fixtureProject);
    HttpTestClient::Options options = HttpTestClient::rowOptions(m_alice, method != "GET");
    options.headers.emplaceBack("Accept", "application/vnd.pgrst.object+json");
    const HttpReply reply = m_client->send(method, "rest/v1/" + path.toUtf8(), body, options);
    QCOMPARE(reply.status, status);
    if (status == 406) {
        QCOMPARE(reply.code(), QStringLiteral("PGRST116"));
        QCOMPARE(reply.json().value(QStringLiteral("details")).toString(), answer);
    } else {
        QVERIFY(reply.header("Content-Type").startsWith("application/vnd.pgrst.object+json"));
        QCOMPARE(reply.json(), QJsonDocument::fromJson(answer.toUtf8()).object());
    }
    // Refused writes leave nothing behind.
    QCOMPARE(titlesOf(m_client->get(QStringLiteral("tasks?select=title&description=eq.two"), m_alice)),
             QStringList());
    QCOMPARE(titlesOf(m_client->get(QStringLiteral("projects?select=name&name=eq.Pair"), m_alice),
                      QStringLiteral("name")),
             QStringList());
}

void TestRestRows::rangesAndCounts_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("range");
    // The fixture project holds five tasks.
    QTest::newRow("all, no count") << QByteArray("GET") << "" << QByteArray() << 200 << QByteArray("0-4/*");
    QTest::newRow("all, counted") << QByteArray("GET") << "" << QByteArray("count=exact") << 200
                                  << QByteArray("0-4/5");
    QTest::newRow("a page, counted") << QByteArray("GET") << "&limit=2&offset=1" << QByteArray("count=exact")
                                     << 206 << QByteArray("1-2/5");
    QTest::newRow("counted among other preferences")
        << QByteArray("GET") << "&limit=2" << QByteArray("return=minimal , count=exact,missing=default")
        << 206 << QByteArray("0-1/5");
    QTest::newRow("past the end, no count")
        << QByteArray("GET") << "&offset=5" << QByteArray() << 200 << QByteArray("*/*");
    QTest::newRow("at the end, counted")
        << QByteArray("GET") << "&offset=5" << QByteArray("count=exact") << 206 << QByteArray("*/5");
    QTest::newRow("beyond the end, counted")
        << QByteArray("GET") << "&offset=6" << QByteArray("count=exact") << 416 << QByteArray();
    QTest::newRow("nothing matches, counted")
        << QByteArray("GET") << "&title=eq.none" << QByteArray("count=exact") << 200 << QByteArray("*/0");
    QTest::newRow("head, counted") << QByteArray("HEAD") << "" << QByteArray("count=exact") << 200
                                   << QByteArray("0-4/5");
    QTest::newRow("head of a page, counted")
        << QByteArray("HEAD") << "&limit=1" << QByteArray("count=exact") << 206 << QByteArray("0-0/5");
}

void TestRestRows::rangesAndCounts()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, query);
    QFETCH(QByteArray, prefer);
    QFETCH(int, status);
    QFETCH(QByteArray, range);
    HttpTestClient::Options options = HttpTestClient::rowOptions(m_alice, false);
    if (!prefer.isEmpty()) {
        options.headers.emplaceBack("Prefer", prefer);
    }
    const QByteArray target = "rest/v1/tasks?select=title&order=title&project_id=eq." +
                              m_fixtureProject.toLatin1() + query.toUtf8();
    const HttpReply reply = m_client->send(method, target, {}, options);
    QCOMPARE(reply.status, status);
    if (status == 416) {
        QCOMPARE(reply.code(), QStringLiteral("PGRST103"));
        return;
    }
    QCOMPARE(reply.header("Content-Range"), range);
    if (method == "HEAD") {
        QVERIFY(reply.body.isEmpty());
    } else {
        const qsizetype dash = range.indexOf('-');
        const int rows = dash < 0 ? 0
                                  : range.mid(dash + 1, range.indexOf('/') - dash - 1).toInt() -
                                        range.left(dash).toInt() + 1;
        QCOMPARE(reply.rows().size(), rows);
    }
}

void TestRestRows::readsAreCapped()
{
    // The default cap is the hosted one: 1,000 rows a read.
    QJsonArray many;
    for (int i = 0; i < 1001; ++i) {
        many.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Many %1").arg(i)}});
    }
    QCOMPARE(
        m_client->send("POST", "rest/v1/projects", compact(many), HttpTestClient::rowOptions(m_alice, false))
            .status,
        201);
    const HttpReply capped = m_client->get(QStringLiteral("projects?select=id&name=like.Many*"), m_alice);
    QCOMPARE(capped.rows().size(), 1000);
    QCOMPARE(capped.header("Content-Range"), QByteArray("0-999/*"));
    QCOMPARE(
        m_client->get(QStringLiteral("projects?select=id&name=like.Many*&limit=5000"), m_alice).rows().size(),
        1000);
    QCOMPARE(m_client->get(QStringLiteral("projects?select=id&name=like.Many*&offset=1000"), m_alice)
                 .rows()
                 .size(),
             1);

    // A server started with a smaller cap.
    TestServer small({QStringLiteral("--max-rows"), QStringLiteral("2")});
    QVERIFY2(small.start(), qPrintable(small.errorString()));
    HttpTestClient client(small);
    const TestUser user = client.signUp(QStringLiteral("capped@example.com"));
    QCOMPARE(client
                 .post(QStringLiteral("projects"), user,
                       QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("a")}},
                                  QJsonObject{{QStringLiteral("name"), QStringLiteral("b")}},
                                  QJsonObject{{QStringLiteral("name"), QStringLiteral("c")}}})
                 .rows()
                 .size(),
             3);
    HttpTestClient::Options counted = HttpTestClient::rowOptions(user, false);
    counted.headers.emplaceBack("Prefer", "count=exact");
    const HttpReply page = client.send("GET", "rest/v1/projects?select=name&order=name", {}, counted);
    QCOMPARE(page.status, 206);
    QCOMPARE(page.header("Content-Range"), QByteArray("0-1/3"));
    QCOMPARE(titlesOf(page, QStringLiteral("name")), (words("a|b")));
    QCOMPARE(titlesOf(client.get(QStringLiteral("projects?select=name&order=name&offset=2"), user),
                      QStringLiteral("name")),
             QStringList{QStringLiteral("c")});
}

void TestRestRows::insertTakesNamedColumns()
{
    const QString project = m_project;
    const QByteArray rows = compact(
        QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Named one")},
                               {QStringLiteral("project_id"), project},
                               {QStringLiteral("status"), QStringLiteral("completed")}, // not named: left out
                               {QStringLiteral("secret"), 1}}, // not a column, not named
                   QJsonObject{{QStringLiteral("title"), QStringLiteral("Named two")},
                               {QStringLiteral("project_id"), project},
                               {QStringLiteral("priority"), QStringLiteral("high")}}});
    const QByteArray target = "rest/v1/tasks?select=title,status,priority&columns=title,project_id,priority";

    // A named column that an object lacks is null: the first row breaks the not-null rule.
    const HttpReply nulls = m_client->send("POST", target, rows, HttpTestClient::rowOptions(m_alice));
    QCOMPARE(nulls.status, 400);
    QCOMPARE(nulls.code(), QStringLiteral("23502"));
    QCOMPARE(m_client->get(QStringLiteral("tasks?select=id&title=like.Named*"), m_alice).rows().size(), 0);

    HttpTestClient::Options defaults = HttpTestClient::rowOptions(m_alice, false);
    defaults.headers.emplaceBack("Prefer", "return=representation,missing=default");
    const HttpReply inserted = m_client->send("POST", target, rows, defaults);
    QCOMPARE(inserted.status, 201);
    QCOMPARE(
        inserted.rows(),
        QJsonArray({restRowsObject(R"({"title":"Named one","status":"not_started","priority":"medium"})"),
                    restRowsObject(R"({"title":"Named two","status":"not_started","priority":"high"})")}));

    const HttpReply unknown = m_client->send("POST", "rest/v1/tasks?columns=title,secret", rows,
                                             HttpTestClient::rowOptions(m_alice));
    QCOMPARE(unknown.status, 400);
    QCOMPARE(unknown.code(), QStringLiteral("PGRST204"));
    const HttpReply onUpdate = m_client->send("PATCH", "rest/v1/tasks?columns=title&title=eq.Named%20one",
                                              R"({"title":"x"})", HttpTestClient::rowOptions(m_alice));
    QCOMPARE(onUpdate.status, 400);
    QCOMPARE(onUpdate.code(), QStringLiteral("PGRST100"));
}

void TestRestRows::badRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::newRow("unknown table") << QByteArray("GET") << "auth_users?select=*" << QByteArray() << 404
                                   << "PGRST205";
    QTest::newRow("unknown column in select")
        << QByteArray("GET") << "tasks?select=id,secret" << QByteArray() << 400 << "42703";
    QTest::newRow("unknown column in filter")
        << QByteArray("GET") << "tasks?secret=eq.1" << QByteArray() << 400 << "42703";
    QTest::newRow("unknown column in order")
        << QByteArray("GET") << "tasks?order=secret.asc" << QByteArray() << 400 << "42703";
    QTest::newRow("bad grammar") << QByteArray("GET") << "tasks?id=equals.1" << QByteArray() << 400
                                 << "PGRST100";
    QTest::newRow("bad uuid") << QByteArray("GET") << "tasks?id=eq.42" << QByteArray() << 400 << "22P02";
    QTest::newRow("bad timestamp") << QByteArray("GET") << "tasks?started_at=gte.yesterday" << QByteArray()
                                   << 400 << "22007";
    QTest::newRow("like on a number")
        << QByteArray("GET") << "tasks?hourly_rate=like.5*" << QByteArray() << 404 << "42883";
    QTest::newRow("like ending in an escape")
        << QByteArray("GET") << "tasks?title=like.Alpha%5C" << QByteArray() << 400 << "22025";
    QTest::newRow("ilike ending in an escape")
        << QByteArray("GET") << "tasks?title=ilike.*%5C%5C%5C" << QByteArray() << 400 << "22025";
    QTest::newRow("update by a like ending in an escape")
        << QByteArray("PATCH") << "tasks?title=like.*%5C" << QByteArray(R"({"title":"x"})") << 400 << "22025";
    QTest::newRow("delete by a like ending in an escape")
        << QByteArray("DELETE") << "tasks?title=like.*%5C" << QByteArray() << 400 << "22025";
    QTest::newRow("is true on text") << QByteArray("GET") << "tasks?title=is.true" << QByteArray() << 400
                                     << "42804";
    QTest::newRow("unknown body column")
        << QByteArray("POST") << "projects" << QByteArray(R"({"name":"x","secret":1})") << 400 << "PGRST204";
    QTest::newRow("invalid json") << QByteArray("POST") << "projects" << QByteArray("{\"name\":") << 400
                                  << "PGRST102";
    QTest::newRow("empty body") << QByteArray("POST") << "projects" << QByteArray() << 400 << "PGRST102";
    QTest::newRow("array of numbers")
        << QByteArray("POST") << "projects" << QByteArray("[1,2]") << 400 << "PGRST102";
    QTest::newRow("not null") << QByteArray("POST") << "projects"
                              << QByteArray(R"({"description":"no name"})") << 400 << "23502";
    QTest::newRow("check") << QByteArray("POST") << "projects"
                           << QByteArray(R"({"name":"x","status":"paused"})") << 400 << "23514";
    // A missing project answers as a hidden one does: no row tells which ids exist.
    QTest::newRow("missing project")
        << QByteArray("POST") << "tasks"
        << QByteArray(R"({"title":"x","project_id":"00000000-0000-4000-8000-000000000000"})") << 403
        << "42501";
    QTest::newRow("text for a number")
        << QByteArray("POST") << "projects" << QByteArray(R"({"name":"x","hourly_rate":"lots"})") << 400
        << "22P02";
    QTest::newRow("fraction for a whole number")
        << QByteArray("PATCH") << "tasks?title=eq.Alpha" << QByteArray(R"({"time_spent_seconds":14.5})")
        << 400 << "22P02";
    QTest::newRow("duplicate id") << QByteArray("POST") << "projects"
                                  << QByteArray(R"({"id":"PROJECT","name":"x"})") << 409 << "23505";
    QTest::newRow("unfiltered update")
        << QByteArray("PATCH") << "tasks" << QByteArray(R"({"title":"all"})") << 400 << "21000";
    QTest::newRow("update with only select")
        << QByteArray("PATCH") << "tasks?select=id" << QByteArray(R"({"title":"all"})") << 400 << "21000";
    QTest::newRow("unfiltered delete") << QByteArray("DELETE") << "tasks" << QByteArray() << 400 << "21000";
    QTest::newRow("update of a view") << QByteArray("PATCH") << "unbilled_time_entries?id=eq.PROJECT"
                                      << QByteArray(R"({"duration_seconds":1})") << 405 << "42809";
    QTest::newRow("update as array") << QByteArray("PATCH") << "tasks?id=eq.PROJECT" << QByteArray("[]")
                                     << 400 << "PGRST102";
    QTest::newRow("unknown function")
        << QByteArray("POST") << "rpc/drop_everything" << QByteArray("{}") << 404 << "PGRST202";
    QTest::newRow("function with other arguments")
        << QByteArray("POST") << "rpc/void_invoice" << QByteArray(R"({"invoice":"x"})") << 404 << "PGRST202";
    QTest::newRow("unsupported method")
        << QByteArray("PUT") << "tasks?id=eq.PROJECT" << QByteArray("{}") << 405 << "PGRST117";
}

void TestRestRows::badRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, code);
    path.replace(QStringLiteral("PROJECT"), m_project);
    body.replace("PROJECT", m_project.toLatin1());
    const HttpReply reply = m_client->sendRows(method, path, m_alice, body);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.code(), code);
    const QJsonObject error = reply.json();
    QCOMPARE(error.keys(), (words("code|details|hint|message")));
    QVERIFY(!reply.message().isEmpty());
}

// Logic groups are bounded in depth and size: beyond the bounds a request
// is refused as PostgREST refuses a filter it cannot parse.
void TestRestRows::filterTrees_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("status");

    const auto nested = [](int depth) {
        return QStringLiteral("or=(") + QStringLiteral("title.eq.a,or(").repeated(depth - 1) +
               QStringLiteral("title.eq.b") + QStringLiteral(")").repeated(depth);
    };
    const auto wide = [](int members) {
        QStringList conditions;
        for (int i = 0; i < members; ++i) {
            conditions.append(QStringLiteral("title.eq.%1").arg(i));
        }
        return QStringLiteral("or=(%1)").arg(conditions.join(QLatin1Char(',')));
    };
    QTest::newRow("ten levels deep") << nested(10) << 200;
    QTest::newRow("eleven levels deep") << nested(11) << 400;
    QTest::newRow("a hundred levels deep") << nested(100) << 400;
    QTest::newRow("two hundred members") << wide(200) << 200;
    QTest::newRow("a thousand members") << wide(1000) << 400;
    QTest::newRow("two hundred members and one more filter")
        << wide(200) + QStringLiteral("&title=eq.x") << 400;
}

void TestRestRows::filterTrees()
{
    QFETCH(QString, filter);
    QFETCH(int, status);
    const HttpReply reply = m_client->get(QStringLiteral("tasks?select=id&") + filter, m_alice);
    QCOMPARE(reply.status, status);
    if (status == 400) {
        QCOMPARE(reply.code(), QStringLiteral("PGRST100"));
    }
}

void TestRestRows::badWritesChangeNothing()
{
    const QString tasks = QStringLiteral("tasks?select=id,title&project_id=eq.") + m_fixtureProject +
                          QStringLiteral("&order=id.asc");
    const QJsonArray before = m_client->get(tasks, m_alice).rows();
    QCOMPARE(before.size(), 5);

    QCOMPARE(m_client->patch(QStringLiteral("tasks"), m_alice, restRowsObject(R"({"title": "x"})")).status,
             400);
    QCOMPARE(m_client->remove(QStringLiteral("tasks"), m_alice).status, 400);
    // One bad row in a bulk insert keeps all of them out.
    QJsonArray bulk;
    for (const char* title : {"one", "two"}) {
        bulk.append(QJsonObject{{QStringLiteral("user_id"), m_alice.id},
                                {QStringLiteral("project_id"), m_fixtureProject},
                                {QStringLiteral("title"), QLatin1String(title)}});
    }
    bulk.append(QJsonObject{{QStringLiteral("project_id"), m_fixtureProject},
                            {QStringLiteral("title"), QStringLiteral("three")},
                            {QStringLiteral("priority"), QStringLiteral("urgent")}});
    const HttpReply refused = m_client->post(QStringLiteral("tasks"), m_alice, bulk);
    QCOMPARE(refused.code(), QStringLiteral("23514"));
    // An update that breaks a check on its second column changes neither.
    QCOMPARE(m_client
                 ->patch(tasks + QStringLiteral("&title=eq.beta"), m_alice,
                         restRowsObject(R"({"title": "BETA", "status": "done"})"))
                 .code(),
             QStringLiteral("23514"));
    QCOMPARE(m_client->get(tasks, m_alice).rows(), before);

    // The bulk insert goes through whole once every row is good.
    bulk.removeLast();
    const HttpReply inserted = m_client->post(QStringLiteral("tasks"), m_alice, bulk);
    QCOMPARE(inserted.status, 201);
    QCOMPARE(titlesOf(inserted), (words("one|two")));
    QCOMPARE(
        m_client
            ->remove(QStringLiteral("tasks?title=in.(one,two)&project_id=eq.") + m_fixtureProject, m_alice)
            .rows()
            .size(),
        2);
}

void TestRestRows::callers_data()
{
    QTest::addColumn<bool>("apiKey");
    QTest::addColumn<QByteArray>("bearer");
    QTest::addColumn<QString>("code");
    QTest::newRow("no apikey") << false << QByteArray() << QString();
    QTest::newRow("anon key only") << true << QByteArray("ANON") << "42501";
    QTest::newRow("forged token") << true << QByteArray("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4In0.c2lnbmF0dXJl")
                                  << "PGRST301";
}

void TestRestRows::callers()
{
    QFETCH(bool, apiKey);
    QFETCH(QByteArray, bearer);
    QFETCH(QString, code);
    HttpTestClient::Options options;
    options.apiKey = apiKey;
    options.bearer = bearer == "ANON" ? m_server.anonKey().toLatin1() : bearer;
    const HttpReply reply = m_client->send("GET", "rest/v1/projects?select=*", {}, options);
    QCOMPARE(reply.status, 401);
    QCOMPARE(reply.code(), code);
    QVERIFY(!reply.message().isEmpty());
}

VORNELO_TEST_GUILESS_MAIN(TestRestRows)
#include "tst_restrows.moc"
