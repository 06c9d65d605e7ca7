#include "core/Database.h"
#include "core/HttpServer.h"
#include "core/Jwt.h"
#include "core/ServerContext.h"
#include "rest/RestApi.h"
#include "rest/RestSchema.h"
#include "support/EventQueue.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString alice = QStringLiteral("11111111-1111-4111-8111-111111111111");

struct Change
{
    QString table;
    QString type;
    QJsonObject record;
    QJsonObject oldRecord;
    bool tooLarge = false;
};

QList<Change> changesOf(const QSignalSpy& spy)
{
    QList<Change> changes;
    for (const QList<QVariant>& arguments : spy) {
        changes.append({arguments.at(0).toString(), arguments.at(1).toString(),
                        arguments.at(2).toJsonObject(), arguments.at(3).toJsonObject(),
                        arguments.at(4).toBool()});
    }
    return changes;
}

} // namespace

// What the row interface announces on the change bus for the realtime feed:
// one change per row of a followed table after the commit, with the row as
// the answers show it; rows changed by cascades, triggers and other parts of
// the server included; nothing for writes that fail or change nothing, or
// for tables nobody follows.
class TestRestChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writesAnnounceTheirRows();
    void cascadesAndTriggersAnnounceTheirRows();
    void failedWritesAnnounceNothing();
    void otherWritersAreAnnouncedAfterTheirCommit();
    void onlyFollowedTablesAreRecorded();
    void largeRowsKeepTheirShortValues();
    void malformedJsonFromOtherWritersIsRefused();

private:
    HttpResponse call(const QByteArray& method, const QString& path,
                      const QList<std::pair<QString, QString>>& query, const QJsonValue& body = {});
    QJsonArray rows(const HttpResponse& response) const;

    QTemporaryDir m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ServerContext> m_context;
    std::unique_ptr<RestApi> m_api;
    QByteArray m_token;
};

void TestRestChanges::init()
{
    m_db = std::make_unique<Database>(m_folder.filePath(QStringLiteral("changes.db")));
    m_context = std::make_unique<ServerContext>(ServerOptions{}, *m_db);
    m_db->execute(QStringLiteral("CREATE TABLE auth_users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE "
                                 "COLLATE NOCASE); INSERT INTO auth_users VALUES ('%1', 'alice@example.com')")
                      .arg(alice));
    RestSchema::create(*m_db);
    m_api = std::make_unique<RestApi>(*m_context);
    for (const char* table : {"profiles", "projects", "tasks", "teams", "team_members"}) {
        m_context->changes().follow(QLatin1String(table));
    }
    m_token = Jwt::sign({{QStringLiteral("sub"), alice},
                         {QStringLiteral("role"), QStringLiteral("authenticated")},
                         {QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() + 3600}},
                        m_context->jwtSecret());
}

void TestRestChanges::cleanup()
{
    m_api.reset();
    m_context.reset();
    m_db.reset();
    QFile::remove(m_folder.filePath(QStringLiteral("changes.db")));
}

HttpResponse TestRestChanges::call(const QByteArray& method, const QString& path,
                                   const QList<std::pair<QString, QString>>& query, const QJsonValue& body)
{
    HttpRequest request;
    request.method = method;
    request.path = QStringLiteral("/rest/v1/") + path;
    request.query = query;
    request.headers = {{"apikey", m_context->anonKey()},
                       {"Authorization", "Bearer " + m_token},
                       {"Content-Type", "application/json"},
                       {"Prefer", "return=representation"}};
    if (body.isObject()) {
        request.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    } else if (body.isArray()) {
        request.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    }
    return m_api->handle(request);
}

QJsonArray TestRestChanges::rows(const HttpResponse& response) const
{
    return QJsonDocument::fromJson(response.body).array();
}

void TestRestChanges::writesAnnounceTheirRows()
{
    QSignalSpy spy(&m_context->changes(), &ChangeBus::rowChanged);
    const HttpResponse inserted = call("POST", QStringLiteral("projects"), {},
                                       QJsonObject{{QStringLiteral("name"), QStringLiteral("Garden")}});
    QCOMPARE(inserted.status, 201);
    const QJsonObject project = rows(inserted).first().toObject();
    QCOMPARE(spy.count(), 1);
    Change change = changesOf(spy).first();
    QCOMPARE(change.table, QStringLiteral("projects"));
    QCOMPARE(change.type, QStringLiteral("INSERT"));
    QCOMPARE(change.record, project);
    QVERIFY(change.oldRecord.isEmpty());

    spy.clear();
    const QString id = project.value(QStringLiteral("id")).toString();
    const HttpResponse updated =
        call("PATCH", QStringLiteral("projects"), {{QStringLiteral("id"), QStringLiteral("eq.") + id}},
             QJsonObject{{QStringLiteral("billing"),
                          QJsonObject{{QStringLiteral("model"), QStringLiteral("fixed")}}}});
    QCOMPARE(updated.status, 200);
    QCOMPARE(spy.count(), 1);
    change = changesOf(spy).first();
    QCOMPARE(change.type, QStringLiteral("UPDATE"));
    QCOMPARE(change.record, rows(updated).first().toObject());
    // Of the row it replaced, an update keeps the key alone.
    QCOMPARE(change.oldRecord, (QJsonObject{{QStringLiteral("id"), id}}));

    spy.clear();
    const HttpResponse deleted =
        call("DELETE", QStringLiteral("projects"), {{QStringLiteral("id"), QStringLiteral("eq.") + id}});
    QCOMPARE(deleted.status, 200);
    QCOMPARE(spy.count(), 1);
    change = changesOf(spy).first();
    QCOMPARE(change.type, QStringLiteral("DELETE"));
    QVERIFY(change.record.isEmpty());
    QCOMPARE(change.oldRecord, rows(deleted).first().toObject());
}

void TestRestChanges::cascadesAndTriggersAnnounceTheirRows()
{
    QSignalSpy spy(&m_context->changes(), &ChangeBus::rowChanged);
    const HttpResponse team = call("POST", QStringLiteral("teams"), {},
                                   QJsonObject{{QStringLiteral("name"), QStringLiteral("Studio")}});
    QCOMPARE(team.status, 201);
    QStringList seen;
    for (const Change& change : changesOf(spy)) {
        seen.append(change.type + QLatin1Char(' ') + change.table);
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("INSERT teams"), QStringLiteral("INSERT team_members")}));
    QCOMPARE(changesOf(spy).last().record.value(QStringLiteral("role")).toString(), QStringLiteral("owner"));

    const QString project = rows(call("POST", QStringLiteral("projects"), {},
                                      QJsonObject{{QStringLiteral("name"), QStringLiteral("Doomed")}}))
                                .first()
                                .toObject()
                                .value(QStringLiteral("id"))
                                .toString();
    QJsonArray tasks;
    for (const char* title : {"one", "two"}) {
        tasks.append(QJsonObject{{QStringLiteral("project_id"), project},
                                 {QStringLiteral("title"), QLatin1String(title)}});
    }
    QCOMPARE(call("POST", QStringLiteral("tasks"), {}, tasks).status, 201);
    spy.clear();
    QCOMPARE(
        call("DELETE", QStringLiteral("projects"), {{QStringLiteral("id"), QStringLiteral("eq.") + project}})
            .status,
        200);
    seen.clear();
    for (const Change& change : changesOf(spy)) {
        seen.append(change.type + QLatin1Char(' ') + change.table + QLatin1Char(' ') +
                    change.oldRecord.value(QStringLiteral("title"))
                        .toString(change.oldRecord.value(QStringLiteral("name")).toString()));
    }
    seen.sort();
    QCOMPARE(seen, (QStringList{QStringLiteral("DELETE projects Doomed"), QStringLiteral("DELETE tasks one"),
                                QStringLiteral("DELETE tasks two")}));
}

void TestRestChanges::failedWritesAnnounceNothing()
{
    QSignalSpy spy(&m_context->changes(), &ChangeBus::rowChanged);
    const QJsonArray projects{QJsonObject{{QStringLiteral("name"), QStringLiteral("fine")}},
                              QJsonObject{{QStringLiteral("name"), QStringLiteral("bad")},
                                          {QStringLiteral("status"), QStringLiteral("paused")}}};
    QCOMPARE(call("POST", QStringLiteral("projects"), {}, projects).status, 400);
    const HttpResponse none =
        call("PATCH", QStringLiteral("projects"), {{QStringLiteral("name"), QStringLiteral("eq.fine")}},
             QJsonObject{{QStringLiteral("name"), QStringLiteral("still nothing")}});
    QCOMPARE(none.status, 200);
    QCOMPARE(rows(none).size(), 0);
    QVERIFY(EventQueue::passed()); // what a commit leaves to the event loop is out by now
    QCOMPARE(spy.count(), 0);
}

void TestRestChanges::otherWritersAreAnnouncedAfterTheirCommit()
{
    QSignalSpy spy(&m_context->changes(), &ChangeBus::rowChanged);
    {
        Transaction transaction(*m_db);
        m_db->execute(
            QStringLiteral("INSERT INTO projects (user_id, name) VALUES ('%1', 'rolled back')").arg(alice));
    }
    m_db->execute(
        QStringLiteral("INSERT INTO profiles (id, email) VALUES ('%1', 'alice@example.com')").arg(alice));
    QCOMPARE(spy.count(), 0); // not before the event loop runs
    QVERIFY(spy.wait(1000));
    QCOMPARE(spy.count(), 1);
    const Change change = changesOf(spy).first();
    QCOMPARE(change.table, QStringLiteral("profiles"));
    QCOMPARE(change.record.value(QStringLiteral("onboarding_complete")), QJsonValue(false));
}

void TestRestChanges::onlyFollowedTablesAreRecorded()
{
    QSignalSpy spy(&m_context->changes(), &ChangeBus::rowChanged);
    m_context->changes().unfollow(QStringLiteral("projects"));
    QCOMPARE(call("POST", QStringLiteral("projects"), {},
                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Unseen")}})
                 .status,
             201);
    QVERIFY(EventQueue::passed());
    QCOMPARE(spy.count(), 0);

    // Followed twice, a table stays followed until both are undone.
    m_context->changes().follow(QStringLiteral("projects"));
    m_context->changes().follow(QStringLiteral("projects"));
    m_context->changes().unfollow(QStringLiteral("projects"));
    QCOMPARE(call("POST", QStringLiteral("projects"), {},
                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Seen")}})
                 .status,
             201);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(changesOf(spy).first().record.value(QStringLiteral("name")), QJsonValue(QStringLiteral("Seen")));
}

void TestRestChanges::largeRowsKeepTheirShortValues()
{
    m_api.reset();
    ServerOptions options;
    options.maxChangeBytes = 2048;
    m_context = std::make_unique<ServerContext>(options, *m_db);
    m_api = std::make_unique<RestApi>(*m_context);
    m_context->changes().follow(QStringLiteral("projects"));
    QSignalSpy spy(&m_context->changes(), &ChangeBus::rowChanged);

    const QString shortName(64, QLatin1Char('s'));
    const QString longName(4096, QLatin1Char('l'));
    const HttpResponse small = call("POST", QStringLiteral("projects"), {},
                                    QJsonObject{{QStringLiteral("name"), QStringLiteral("small")}});
    const HttpResponse large =
        call("POST", QStringLiteral("projects"), {},
             QJsonObject{{QStringLiteral("name"), shortName}, {QStringLiteral("description"), longName}});
    QCOMPARE(small.status, 201);
    QCOMPARE(large.status, 201);
    const QList<Change> changes = changesOf(spy);
    QCOMPARE(changes.size(), 2);
    QVERIFY(!changes.at(0).tooLarge);
    QCOMPARE(changes.at(0).record, rows(small).first().toObject());

    const QJsonObject stored = rows(large).first().toObject();
    QVERIFY(changes.at(1).tooLarge);
    QCOMPARE(changes.at(1).record.value(QStringLiteral("id")), stored.value(QStringLiteral("id")));
    QCOMPARE(changes.at(1).record.value(QStringLiteral("name")), QJsonValue(shortName));
    QVERIFY(!changes.at(1).record.contains(QStringLiteral("description")));
}

// Rows with broken JSON would make every answer that holds them fail, so the
// schema refuses them from any writer, also one that the row interface does
// not watch.
void TestRestChanges::malformedJsonFromOtherWritersIsRefused()
{
    m_api.reset();
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             m_db->execute(QStringLiteral("INSERT INTO projects (user_id, name, billing) "
                                                          "VALUES ('%1', 'x', '{model: fixed')")
                                               .arg(alice)));
    m_api = std::make_unique<RestApi>(*m_context);
    const HttpResponse projects =
        call("GET", QStringLiteral("projects"), {{QStringLiteral("select"), QStringLiteral("*")}});
    QCOMPARE(projects.status, 200);
    QCOMPARE(rows(projects).size(), 0);
}

VORNELO_TEST_GUILESS_MAIN(TestRestChanges)
#include "tst_restchanges.moc"
