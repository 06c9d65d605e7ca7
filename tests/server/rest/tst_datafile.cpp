#include "support/HttpTestClient.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The tables as the release before schema versions made them: every stamp
// defaulted to the clock, to the millisecond.
const char* const dataFileEarlierRelease = R"sql(
CREATE TABLE auth_users (
    id TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    encrypted_password TEXT,
    email_confirmed_at TEXT,
    confirmation_sent_at TEXT,
    recovery_sent_at TEXT,
    last_sign_in_at TEXT,
    raw_app_meta_data TEXT NOT NULL DEFAULT '{}',
    raw_user_meta_data TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE teams (
    id uuid NOT NULL PRIMARY KEY
        DEFAULT ((lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', 1 + (random() & 3), 1) || substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6))))),
    owner_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    name text NOT NULL,
    created_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00'))
);
CREATE TABLE projects (
    id uuid NOT NULL PRIMARY KEY
        DEFAULT ((lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', 1 + (random() & 3), 1) || substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6))))),
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    team_id uuid REFERENCES teams(id) ON DELETE SET NULL,
    name text NOT NULL,
    description text,
    hourly_rate double precision,
    total_price double precision,
    status text NOT NULL DEFAULT 'active'
        CONSTRAINT projects_status_check CHECK (status IN ('active', 'archived', 'completed')),
    billing jsonb
        CONSTRAINT projects_billing_check CHECK (billing IS NULL OR json_valid(billing)),
    created_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00')),
    updated_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00'))
);
CREATE TABLE tasks (
    id uuid NOT NULL PRIMARY KEY
        DEFAULT ((lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || substr(lower(hex(randomblob(2))), 2) || '-' || substr('89ab', 1 + (random() & 3), 1) || substr(lower(hex(randomblob(2))), 2) || '-' || lower(hex(randomblob(6))))),
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    project_id uuid NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    title text NOT NULL,
    description text,
    status text NOT NULL DEFAULT 'not_started',
    priority text NOT NULL DEFAULT 'medium',
    due_date date,
    hourly_rate double precision,
    total_price double precision,
    time_spent_seconds bigint NOT NULL DEFAULT 0,
    started_at timestamptz,
    attachments jsonb,
    billing jsonb,
    created_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00')),
    updated_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00'))
);
CREATE INDEX tasks_project_id_idx ON tasks (project_id);
CREATE TABLE invoices (
    id uuid NOT NULL PRIMARY KEY,
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    number text NOT NULL,
    status text NOT NULL DEFAULT 'draft',
    created_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00')),
    updated_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00'))
);
-- Two invoices of one number, saved before numbers were unique.
INSERT INTO invoices (id, user_id, number, created_at, updated_at) VALUES
    ('0b0b0b0b-0000-4000-8000-000000000006', '0b0b0b0b-0000-4000-8000-000000000001', 'R-1',
     '2026-01-06T09:00:00.000000+00:00', '2026-01-06T09:00:00.000000+00:00'),
    ('0b0b0b0b-0000-4000-8000-000000000007', '0b0b0b0b-0000-4000-8000-000000000001', ' r-1',
     '2026-01-07T09:00:00.000000+00:00', '2026-01-07T09:00:00.000000+00:00');
INSERT INTO auth_users (id, email, created_at, updated_at)
VALUES ('0b0b0b0b-0000-4000-8000-000000000001', 'earlier@example.com', '2026-01-05T09:00:00Z', '2026-01-05T09:00:00Z');
INSERT INTO projects (id, user_id, name, created_at, updated_at)
VALUES ('0b0b0b0b-0000-4000-8000-000000000002', '0b0b0b0b-0000-4000-8000-000000000001', 'Kept',
        '2026-01-05T09:01:00.123000+00:00', '2026-01-05T09:01:00.123000+00:00');
INSERT INTO tasks (id, user_id, project_id, title, time_spent_seconds, created_at, updated_at) VALUES
    ('0b0b0b0b-0000-4000-8000-000000000003', '0b0b0b0b-0000-4000-8000-000000000001',
     '0b0b0b0b-0000-4000-8000-000000000002', 'First', 60,
     '2026-01-05T09:02:00.001000+00:00', '2026-01-05T09:02:00.001000+00:00'),
    ('0b0b0b0b-0000-4000-8000-000000000004', '0b0b0b0b-0000-4000-8000-000000000001',
     '0b0b0b0b-0000-4000-8000-000000000002', 'Second', 120,
     '2026-01-05T09:02:00.001000+00:00', '2026-01-05T09:02:00.001000+00:00'),
    ('0b0b0b0b-0000-4000-8000-000000000005', '0b0b0b0b-0000-4000-8000-000000000001',
     '0b0b0b0b-0000-4000-8000-000000000002', 'Third', 180,
     '2026-01-05T09:03:00.000000+00:00', '2026-01-05T09:03:00.000000+00:00');
)sql";

const char* const dataFileEarlierTasks =
    "SELECT id || ' ' || title || ' ' || time_spent_seconds || ' ' || created_at FROM tasks "
    "WHERE user_id = '0b0b0b0b-0000-4000-8000-000000000001' ORDER BY id";

// Runs SQL on a data file the server does not hold open; the rows of a SELECT,
// each row's first column.
QStringList dataFileRun(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return {u"cannot open "_s + path};
    }
    QStringList rows;
    const auto collect = [](void* into, int, char** values, char**) {
        static_cast<QStringList*>(into)->append(QString::fromUtf8(values[0] ? values[0] : "NULL"));
        return 0;
    };
    char* message = nullptr;
    if (sqlite3_exec(db, sql, collect, &rows, &message) != SQLITE_OK)
        rows = {u"error: "_s + QString::fromUtf8(message)};
    sqlite3_free(message);
    sqlite3_close(db);
    return rows;
}

// The earlier release's file with `count` more tasks of about a kilobyte each.
QByteArray dataFileEarlierReleaseWithTasks(int count)
{
    return QByteArray(dataFileEarlierRelease) +
           QByteArray("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
           QByteArray::number(count) +
           ") INSERT INTO tasks (user_id, project_id, title, description) "
           "SELECT '0b0b0b0b-0000-4000-8000-000000000001', '0b0b0b0b-0000-4000-8000-000000000002', "
           "'Bulk ' || i, hex(randomblob(500)) FROM n;";
}

// A small file system of its own at a folder, taken away when done; as root only.
class SmallFolder
{
public:
    explicit SmallFolder(const QString& path) : m_path(path)
    {
        QProcess mount;
        mount.start(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=1m"_s, u"tmpfs"_s, path});
        m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
                    mount.exitCode() == 0;
    }
    ~SmallFolder()
    {
        if (m_mounted)
            QProcess::execute(u"umount"_s, {m_path});
    }
    SmallFolder(const SmallFolder&) = delete;
    SmallFolder& operator=(const SmallFolder&) = delete;

    bool mounted() const { return m_mounted; }

private:
    QString m_path;
    bool m_mounted = false;
};

QByteArray dataFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Data files written before: the earlier release's file carried forward with
// its rows, a newer or broken file refused and left as it is.
class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    void earlierReleaseFileIsCarriedForward();
    void earlierInvoicesKeepTheInvoiceRules();
    void upgradeIsToldAndLeavesNoWaste();
    void refusedFilesStayUnchanged_data();
    void refusedFilesStayUnchanged();
    void stampsFollowTheGreatestStored_data();
    void stampsFollowTheGreatestStored();
    void upgradeFollowsOnlyTheServersOwnStamps();
    void stampsRiseThroughAKill();
    void freePagesGivenBackAtALaterStart();
    void upgradeNeedsNoRoomInTheTemporaryFolder();
    void earlierEntriesGetTheirAuthors();
    void earlierRunsKeepTheirRunnerAndLinesTheirMeaning();
    void everyReferenceLeadsAnIndex_data();
    void everyReferenceLeadsAnIndex();
};

void TestDataFile::earlierReleaseFileIsCarriedForward()
{
    TestServer server;
    QVERIFY(dataFileRun(server.dataFile(), dataFileEarlierRelease).isEmpty());
    const QStringList earlierTasks = dataFileRun(server.dataFile(), dataFileEarlierTasks);
    QCOMPARE(earlierTasks.size(), 3);

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser user = client.signUp(u"later@example.com"_s);
    QVERIFY(!user.id.isEmpty());
    const HttpReply project = client.post(u"projects"_s, user, QJsonObject{{u"name"_s, u"Batch"_s}});
    QCOMPARE(project.status, 201);
    QJsonArray tasks;
    for (int index = 0; index < 8; ++index)
        tasks.append(QJsonObject{{u"project_id"_s, project.row().value(u"id"_s)},
                                 {u"title"_s, u"Task %1"_s.arg(index)}});
    const HttpReply inserted = client.post(u"tasks"_s, user, tasks);
    QCOMPARE(inserted.status, 201);
    QSet<QString> stamps;
    for (const QJsonValue& row : inserted.rows())
        stamps.insert(row.toObject().value(u"created_at"_s).toString());
    QCOMPARE(stamps.size(), 8);
    server.stop();

    // A second start finds the file at its version and changes nothing.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    server.stop();
    QCOMPARE(dataFileRun(server.dataFile(), dataFileEarlierTasks), earlierTasks);
    QCOMPARE(dataFileRun(server.dataFile(), "SELECT name || ' ' || created_at FROM projects ORDER BY name"),
             QStringList({u"Batch "_s + project.row().value(u"created_at"_s).toString(),
                          u"Kept 2026-01-05T09:01:00.123000+00:00"_s}));
    QCOMPARE(dataFileRun(server.dataFile(), "PRAGMA foreign_key_check"), QStringList());

    // Both keep their number, which no further invoice of their user takes.
    QCOMPARE(
        dataFileRun(server.dataFile(), "SELECT number || '|' || status FROM invoices ORDER BY created_at"),
        QStringList({u"R-1|draft"_s, u" r-1|draft"_s}));
    QVERIFY(dataFileRun(server.dataFile(), "UPDATE invoices SET status = 'paid'").isEmpty());
    const QStringList third = dataFileRun(
        server.dataFile(), "INSERT INTO invoices (user_id, number, created_at, updated_at) VALUES "
                           "('0b0b0b0b-0000-4000-8000-000000000001', 'R-1 ', '2026-02-01', '2026-02-01')");
    QVERIFY2(third.value(0).contains(u"invoices_user_number_key"_s), qPrintable(third.join(u' ')));
}

// The earlier release's invoices under today's rules: one left out of the
// number rule takes no number another invoice holds, and a client or project
// named on a void invoice can be deleted, the invoice kept as it was.
void TestDataFile::earlierInvoicesKeepTheInvoiceRules()
{
    TestServer server;
    QVERIFY(dataFileRun(server.dataFile(), dataFileEarlierRelease).isEmpty());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    server.stop();

    struct Step
    {
        const char* sql;
        const char* refusal;
    };
    const Step steps[] = {
        {"INSERT INTO invoices (user_id, number, created_at, updated_at) VALUES "
         "('0b0b0b0b-0000-4000-8000-000000000001', 'S-1', '2026-02-01', '2026-02-01')",
         nullptr},
        // The later of the two invoices numbered R-1, which the rule leaves out.
        {"UPDATE invoices SET number = 's-1 ' WHERE id = '0b0b0b0b-0000-4000-8000-000000000007'", "23505"},
        {"UPDATE invoices SET number = 'R-2' WHERE id = '0b0b0b0b-0000-4000-8000-000000000007'", nullptr},
        {"INSERT INTO invoices (user_id, number, created_at, updated_at) VALUES "
         "('0b0b0b0b-0000-4000-8000-000000000001', 'r-2', '2026-02-01', '2026-02-01')",
         "23505"},
        {"UPDATE invoices SET number = 'R-1' WHERE id = '0b0b0b0b-0000-4000-8000-000000000007'", "23505"},
        {"INSERT INTO clients (id, user_id, name, created_at, updated_at) VALUES "
         "('0b0b0b0b-0000-4000-8000-000000000008', '0b0b0b0b-0000-4000-8000-000000000001', 'Left', "
         "'2026-02-01', '2026-02-01')",
         nullptr},
        {"UPDATE invoices SET client_id = '0b0b0b0b-0000-4000-8000-000000000008', "
         "project_id = '0b0b0b0b-0000-4000-8000-000000000002', client_name = 'Left BV', status = 'void' "
         "WHERE id = '0b0b0b0b-0000-4000-8000-000000000006'",
         nullptr},
        {"UPDATE invoices SET client_id = NULL WHERE id = '0b0b0b0b-0000-4000-8000-000000000006'", "P0001"},
        {"PRAGMA foreign_keys = ON; DELETE FROM clients WHERE id = '0b0b0b0b-0000-4000-8000-000000000008'",
         nullptr},
        {"PRAGMA foreign_keys = ON; DELETE FROM projects WHERE id = '0b0b0b0b-0000-4000-8000-000000000002'",
         nullptr},
        {"UPDATE invoices SET notes = 'changed' WHERE id = '0b0b0b0b-0000-4000-8000-000000000006'", "P0001"},
    };
    for (const Step& step : steps) {
        const QStringList answer = dataFileRun(server.dataFile(), step.sql);
        const QString shown = QString::fromUtf8(step.sql) + u" -> "_s + answer.join(u' ');
        if (step.refusal)
            QVERIFY2(answer.value(0).startsWith(u"error: "_s + QString::fromUtf8(step.refusal)),
                     qPrintable(shown));
        else
            QVERIFY2(answer.isEmpty(), qPrintable(shown));
    }
    QCOMPARE(dataFileRun(server.dataFile(),
                         "SELECT number || '|' || status || '|' || client_name || '|' || "
                         "coalesce(client_id, '-') || '|' || coalesce(project_id, '-') || '|' || updated_at "
                         "FROM invoices WHERE id = '0b0b0b0b-0000-4000-8000-000000000006'"),
             QStringList({u"R-1|void|Left BV|-|-|2026-01-06T09:00:00.000000+00:00"_s}));
}

void TestDataFile::upgradeIsToldAndLeavesNoWaste()
{
    TestServer server;
    const QString file = server.dataFile();
    QVERIFY(dataFileRun(file, dataFileEarlierRelease).isEmpty());
    // Rows enough that the tables made anew leave megabytes of pages free.
    QVERIFY(dataFileRun(file,
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                        "INSERT INTO tasks (user_id, project_id, title, description) "
                        "SELECT '0b0b0b0b-0000-4000-8000-000000000001', "
                        "'0b0b0b0b-0000-4000-8000-000000000002', 'Bulk ' || i, hex(randomblob(400)) "
                        "FROM n")
                .isEmpty());

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Told at once, before any step ran; then how far it is, never going back, to the end.
    const QList<QJsonObject> lines = server.upgradeLines();
    QVERIFY(lines.size() >= 2);
    const QJsonObject upgrading = lines.first().value(u"upgrading"_s).toObject();
    QCOMPARE(upgrading.value(u"from"_s).toInt(-1), 0);
    QCOMPARE(QString::number(upgrading.value(u"to"_s).toInt()),
             dataFileRun(file, "PRAGMA user_version").value(0));
    double before = 0;
    for (const QJsonObject& line : lines.mid(1)) {
        const double done = line.value(u"upgrade_progress"_s).toDouble(-1);
        QVERIFY2(done >= before && done <= 1, qPrintable(QString::number(done)));
        before = done;
    }
    QCOMPARE(before, 1.0);
    // The old tables' pages were given back, and the log the upgrade wrote was emptied.
    QCOMPARE(dataFileRun(file, "PRAGMA freelist_count"), QStringList{u"0"_s});
    QVERIFY2(QFileInfo(file + u"-wal"_s).size() < QFileInfo(file).size() / 4,
             qPrintable(QString::number(QFileInfo(file + u"-wal"_s).size())));
    QCOMPARE(dataFileRun(file, "SELECT count(*) FROM tasks"), QStringList{u"4003"_s});

    // Ended as the application ends it, the server closes the file: the log is written back and gone.
    server.stop();
    QCOMPARE(server.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(file + u"-wal"_s));

    // A file at its version has nothing to tell.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.upgradeLines().isEmpty());
}

void TestDataFile::refusedFilesStayUnchanged_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");
    QTest::newRow("newer version") << QByteArray("PRAGMA journal_mode=WAL; CREATE TABLE later (id INTEGER); "
                                                 "INSERT INTO later VALUES (1); PRAGMA user_version = 1000;")
                                   << u"newer vornelo-server"_s << u"newer_data_file"_s;
    QTest::newRow("rows refer to missing rows")
        << (QByteArray("PRAGMA journal_mode=WAL;") + dataFileEarlierRelease +
            "DELETE FROM projects WHERE name = 'Kept';")
        << u"refer to rows that are missing"_s << u"data_file_error"_s;
}

void TestDataFile::refusedFilesStayUnchanged()
{
    QFETCH(QByteArray, sql);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    TestServer folder;
    QVERIFY(dataFileRun(folder.dataFile(), sql.constData()).size() <= 1); // the journal mode's answer
    const QByteArray before = dataFileBytes(folder.dataFile());
    QVERIFY(!before.isEmpty());

    QProcess server;
    server.start(qEnvironmentVariable("VORNELO_SERVER"),
                 {u"--data"_s, folder.dataFile(), u"--port"_s, u"0"_s});
    QVERIFY(server.waitForFinished(60000));
    QCOMPARE(server.exitCode(), 1);
    const QString error = QString::fromUtf8(server.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    // Whoever started the server reads why on its standard output, the last line.
    const QByteArray said = server.readAllStandardOutput().trimmed().split('\n').last();
    const QJsonObject refused = QJsonDocument::fromJson(said).object().value(u"refused"_s).toObject();
    QCOMPARE(refused.value(u"reason"_s).toString(), reason);
    QVERIFY2(refused.value(u"detail"_s).toString().contains(message), said.constData());
    QCOMPARE(refused.value(u"path"_s).toString(), folder.dataFile());
    QCOMPARE(dataFileBytes(folder.dataFile()), before);
    // Nor is anything left beside it.
    QVERIFY(!QFileInfo::exists(folder.dataFile() + u"-wal"_s));
    QVERIFY(!QFileInfo::exists(folder.dataFile() + u"-shm"_s));
}

void TestDataFile::stampsFollowTheGreatestStored_data()
{
    QTest::addColumn<bool>("clientWrote");
    QTest::addColumn<qint64>("aheadSeconds");
    QTest::addColumn<bool>("newRowIsLater");
    // The server's own stamps, given before its clock was set back.
    QTest::newRow("the server's, ten minutes ahead") << false << qint64(600) << true;
    // Not the server's own stamps: a client wrote them, and they do not carry
    // every later row with them.
    QTest::newRow("a client's, a minute ahead") << true << qint64(60) << false;
    QTest::newRow("a client's, almost a day ahead") << true << qint64(23 * 3600) << false;
    QTest::newRow("a client's, ten years ahead") << true << qint64(10) * 365 * 24 * 3600 << false;
}

void TestDataFile::stampsFollowTheGreatestStored()
{
    QFETCH(bool, clientWrote);
    QFETCH(qint64, aheadSeconds);
    QFETCH(bool, newRowIsLater);
    TestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.upgradeLines().isEmpty());
    HttpTestClient client(server);
    const TestUser user = client.signUp(u"stamps@example.com"_s);
    const QString stored =
        QDateTime::currentDateTimeUtc().addSecs(aheadSeconds).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s) +
        u"000+00:00"_s;
    QJsonObject earlier{{u"name"_s, u"Earlier"_s}};
    if (clientWrote)
        earlier.insert(u"created_at"_s, stored);
    const HttpReply written = client.post(u"projects"_s, user, earlier);
    QCOMPARE(written.status, 201);
    QCOMPARE(written.row().value(u"created_at"_s).toString() == stored, clientWrote);
    server.stop();
    if (!clientWrote) {
        const QByteArray moveAhead = u"UPDATE row_stamp_mark SET stamp = '%1'"_s.arg(stored).toUtf8();
        QVERIFY(dataFileRun(server.dataFile(), moveAhead.constData()).isEmpty());
    }

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient restarted(server);
    const HttpReply later = restarted.post(u"projects"_s, user, QJsonObject{{u"name"_s, u"Later"_s}});
    QCOMPARE(later.status, 201);
    const QString stamp = later.row().value(u"created_at"_s).toString();
    QVERIFY2((stamp > stored) == newRowIsLater, qPrintable(stamp + u" against "_s + stored));
    // Later than the rows the server stamped before its restart, whatever the clock.
    QVERIFY2(stamp > written.row().value(u"updated_at"_s).toString(), qPrintable(stamp));
}

// A file of the earlier release kept no mark of the stamps its server gave:
// the upgrade takes the latest the server itself wrote (a sign-in ten minutes
// ahead, its clock set back since), never a client's created_at or updated_at
// almost a day ahead, which would stamp every new row in the future.
void TestDataFile::upgradeFollowsOnlyTheServersOwnStamps()
{
    TestServer server;
    const QString file = server.dataFile();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString clientAhead =
        now.addSecs(23 * 3600).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s) + u"000+00:00"_s;
    const QDateTime signedIn = now.addSecs(600);
    const QString serverAhead = signedIn.toString(Qt::ISODate); // "...Z", as that release wrote it
    const QByteArray earlier =
        QByteArray(dataFileEarlierRelease) +
        u"UPDATE auth_users SET last_sign_in_at = '%1', updated_at = '%1';"
        "INSERT INTO projects (id, user_id, name, created_at, updated_at) VALUES "
        "('0b0b0b0b-0000-4000-8000-000000000009', '0b0b0b0b-0000-4000-8000-000000000001', 'Recorded ahead', "
        "'%2', '%2');"_s.arg(serverAhead, clientAhead)
            .toUtf8();
    QVERIFY(dataFileRun(file, earlier.constData()).isEmpty());

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(!server.upgradeLines().isEmpty());
    HttpTestClient client(server);
    const TestUser user = client.signUp(u"after@example.com"_s);
    const HttpReply made = client.post(u"projects"_s, user, QJsonObject{{u"name"_s, u"Made now"_s}});
    QCOMPARE(made.status, 201);
    const QString stamp = made.row().value(u"created_at"_s).toString();
    QVERIFY2(stamp > signedIn.toString(u"yyyy-MM-dd'T'HH:mm:ss'.000000+00:00'"_s),
             qPrintable(stamp + u" against "_s + serverAhead));
    QVERIFY2(stamp < clientAhead, qPrintable(stamp + u" against "_s + clientAhead));
    server.stop();
    const QString mark = dataFileRun(file, "SELECT stamp FROM row_stamp_mark").value(0);
    QVERIFY2(mark >= stamp && mark < clientAhead, qPrintable(mark));
}

// The server is killed right after a write, its clock behind the stamps it
// gave before (the stored mark ahead of it): after the restart, a row
// written again is stamped later than the version the clients hold, and so
// is a new row.
void TestDataFile::stampsRiseThroughAKill()
{
    TestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    HttpTestClient client(server);
    const TestUser user = client.signUp(u"killed@example.com"_s);
    const HttpReply made = client.post(u"projects"_s, user, QJsonObject{{u"name"_s, u"Edited"_s}});
    QCOMPARE(made.status, 201);
    const QString edited = u"projects?id=eq.%1"_s.arg(made.row().value(u"id"_s).toString());
    server.stop();
    const QString ahead =
        QDateTime::currentDateTimeUtc().addSecs(600).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s) +
        u"000+00:00"_s;
    const QByteArray moveAhead = u"UPDATE row_stamp_mark SET stamp = '%1'"_s.arg(ahead).toUtf8();
    QVERIFY(dataFileRun(server.dataFile(), moveAhead.constData()).isEmpty());

    QString held = ahead;
    for (int round = 0; round < 4; ++round) {
        QVERIFY2(round == 0 ? server.start() : server.restart(), qPrintable(server.errorString()));
        HttpTestClient restarted(server);
        const HttpReply edit = restarted.patch(edited, user, QJsonObject{{u"hourly_rate"_s, round + 1}});
        QCOMPARE(edit.status, 200);
        const QString stamp = edit.row().value(u"updated_at"_s).toString();
        QVERIFY2(stamp > held, qPrintable(stamp + u" after "_s + held));
        const HttpReply added = restarted.post(u"projects"_s, user, QJsonObject{{u"name"_s, u"Added"_s}});
        QCOMPARE(added.status, 201);
        held = added.row().value(u"created_at"_s).toString();
        QVERIFY2(held > stamp, qPrintable(held + u" after "_s + stamp));
        // Within the second of the writes.
        QVERIFY(server.signal(SIGKILL));
    }
}

// Pages no rows use stay in the file when the upgrade's VACUUM was
// interrupted, or when a release that kept them upgraded it: a later start
// gives them back when they are a large share of the file, told as an upgrade,
// and a start stopped while it does loses nothing.
void TestDataFile::freePagesGivenBackAtALaterStart()
{
    TestServer server;
    const QString file = server.dataFile();
    QVERIFY(dataFileRun(file, dataFileEarlierReleaseWithTasks(30000).constData()).isEmpty());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    server.stop();
    const QStringList tasks =
        dataFileRun(file, "SELECT count(*) || ' ' || sum(length(description)) FROM tasks");
    // As an upgrade left it whose VACUUM did not run: a copy of a table made, then the old one dropped.
    QVERIFY(dataFileRun(file, "CREATE TABLE tasks_before AS SELECT * FROM tasks; DROP TABLE tasks_before; "
                              "PRAGMA wal_checkpoint(TRUNCATE)")
                .value(0)
                .startsWith(u"0"_s));
    const qint64 sizeBefore = QFileInfo(file).size();
    QVERIFY2(dataFileRun(file, "PRAGMA freelist_count").value(0).toLongLong() * 4096 > sizeBefore / 3,
             qPrintable(dataFileRun(file, "PRAGMA freelist_count").value(0)));

    // Stopped as soon as it says anything, killed as a power cut would.
    QProcess stopped;
    stopped.start(qEnvironmentVariable("VORNELO_SERVER"), {u"--data"_s, file, u"--port"_s, u"0"_s});
    QVERIFY(QTest::qWaitFor([&] { return stopped.canReadLine() || stopped.state() == QProcess::NotRunning; },
                            60000));
    const QJsonObject first = QJsonDocument::fromJson(stopped.readLine()).object();
    stopped.kill();
    QVERIFY(stopped.waitForFinished(10000));
    const QString said = QString::fromUtf8(stopped.readAllStandardError());
    QVERIFY2(first.contains(u"upgrading"_s), qPrintable(QString::fromUtf8(QJsonDocument(first).toJson())));
    QVERIFY2(said.contains(u"hold no rows; giving them back"_s), qPrintable(said));
    QCOMPARE(dataFileRun(file, "PRAGMA integrity_check"), QStringList{u"ok"_s});
    QCOMPARE(dataFileRun(file, "SELECT count(*) || ' ' || sum(length(description)) FROM tasks"), tasks);

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QList<QJsonObject> lines = server.upgradeLines();
    QVERIFY(!lines.isEmpty());
    const QJsonObject versions = lines.first().value(u"upgrading"_s).toObject();
    QCOMPARE(versions.value(u"from"_s).toInt(-1), versions.value(u"to"_s).toInt(-2));
    QCOMPARE(lines.last().value(u"upgrade_progress"_s).toDouble(), 1.0);
    server.stop();
    QCOMPARE(dataFileRun(file, "PRAGMA freelist_count"), QStringList{u"0"_s});
    QVERIFY2(QFileInfo(file).size() < sizeBefore * 2 / 3,
             qPrintable(QString::number(QFileInfo(file).size())));
    QCOMPARE(dataFileRun(file, "SELECT count(*) || ' ' || sum(length(description)) FROM tasks"), tasks);

    // Given back, there is nothing more to give at the next start.
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.upgradeLines().isEmpty());
}

// SQLite writes the upgrade's sorts and the VACUUM's copy to temporary files;
// in a small temporary folder (a tmpfs of a megabyte) the upgrade of a file
// larger than the server's page cache was refused as a full disk, with room
// enough beside the data file.
void TestDataFile::upgradeNeedsNoRoomInTheTemporaryFolder()
{
    TestServer server;
    const QString file = server.dataFile();
    QVERIFY(dataFileRun(file, dataFileEarlierReleaseWithTasks(90000).constData()).isEmpty());
    const QString tasks = dataFileRun(file, "SELECT count(*) FROM tasks").value(0);

    const QTemporaryDir base;
    QVERIFY(base.isValid());
    const SmallFolder temporary(base.path());
    if (!temporary.mounted())
        QSKIP("a small file system for the temporary folder needs to be mounted (as root)");
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    const QByteArray sqliteTmpBefore = qgetenv("SQLITE_TMPDIR");
    qputenv("TMPDIR", base.path().toUtf8());
    qputenv("SQLITE_TMPDIR", base.path().toUtf8());
    const bool started = server.start();
    const auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("TMPDIR", tmpBefore);
    restore("SQLITE_TMPDIR", sqliteTmpBefore);
    QVERIFY2(started, qPrintable(server.errorString()));
    server.stop();
    QCOMPARE(dataFileRun(file, "SELECT count(*) FROM tasks"), QStringList{tasks});
    QCOMPARE(dataFileRun(file, "PRAGMA freelist_count"), QStringList{u"0"_s});
    // Nothing is left beside the data file either.
    QCOMPARE(QDir(server.folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(file).fileName()});
}

// Deleting a row finds the rows that refer to it through an index, in a new
// file and in one carried forward.
// Time entries of the earlier release, 10,000 of them: 4,000 with their
// author, 3,000 without one, and 3,000 that an earlier account deletion gave
// the project's owner, naming only their former author's address.
void TestDataFile::earlierEntriesGetTheirAuthors()
{
    TestServer server;
    const QByteArray entries = QByteArray(dataFileEarlierRelease) + R"sql(
CREATE TABLE time_entries (
    id uuid NOT NULL PRIMARY KEY,
    user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    task_id uuid NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
    project_id uuid NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    started_at timestamptz NOT NULL,
    ended_at timestamptz NOT NULL,
    duration_seconds bigint NOT NULL DEFAULT 0,
    logged_by_user_id uuid REFERENCES auth_users(id) ON DELETE SET NULL,
    logged_by_email text,
    created_at timestamptz NOT NULL,
    updated_at timestamptz NOT NULL,
    UNIQUE (user_id, task_id, started_at)
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
INSERT INTO time_entries (id, user_id, task_id, project_id, started_at, ended_at, duration_seconds,
                          logged_by_user_id, logged_by_email, created_at, updated_at)
SELECT printf('0c0c0c0c-0000-4000-8000-%012d', i), '0b0b0b0b-0000-4000-8000-000000000001',
       '0b0b0b0b-0000-4000-8000-000000000003', '0b0b0b0b-0000-4000-8000-000000000002',
       strftime('%Y-%m-%dT%H:%M:%S+00:00', '2026-01-01', '+' || i || ' hours'),
       strftime('%Y-%m-%dT%H:%M:%S+00:00', '2026-01-01', '+' || i || ' hours', '+30 minutes'), 1800,
       CASE WHEN i <= 4000 THEN '0b0b0b0b-0000-4000-8000-000000000001' END,
       CASE WHEN i <= 4000 THEN 'earlier@example.com' WHEN i > 7000 THEN 'Former@Example.com' END,
       '2026-01-05T09:00:00.000000+00:00', '2026-01-05T09:00:00.000000+00:00'
FROM n;
)sql";
    QVERIFY(dataFileRun(server.dataFile(), entries.constData()).isEmpty());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    server.stop();

    QCOMPARE(
        dataFileRun(server.dataFile(),
                    "SELECT count(*) FROM time_entries WHERE logged_by_user_id = "
                    "'0b0b0b0b-0000-4000-8000-000000000001' AND logged_by_email = 'earlier@example.com'"),
        QStringList{u"7000"_s});
    QCOMPARE(
        dataFileRun(server.dataFile(),
                    "SELECT count(*) || ' ' || count(DISTINCT logged_by_user_id) FROM time_entries "
                    "WHERE logged_by_email = 'Former@Example.com' AND user_id = "
                    "'0b0b0b0b-0000-4000-8000-000000000001' AND logged_by_user_id NOT IN (SELECT id FROM "
                    "auth_users)"),
        QStringList{u"3000 1"_s});
    // The key is the author's: the owner logs the start of the former author's hour, not its own twice.
    const auto again = [&](const char* source) {
        return dataFileRun(
            server.dataFile(),
            (QByteArray("INSERT INTO time_entries (id, user_id, task_id, project_id, started_at, "
                        "ended_at, created_at, updated_at) SELECT id || '-again', user_id, task_id, "
                        "project_id, started_at, ended_at, created_at, updated_at FROM time_entries "
                        "WHERE id = '") +
             source + "'")
                .constData());
    };
    QCOMPARE(again("0c0c0c0c-0000-4000-8000-000000009000"), QStringList());
    const QStringList twice = again("0c0c0c0c-0000-4000-8000-000000000010");
    QVERIFY2(twice.value(0).contains(u"UNIQUE"_s), qPrintable(twice.join(u' ')));
    QCOMPARE(dataFileRun(server.dataFile(), "PRAGMA foreign_key_check"), QStringList());
}

// A task that ran when the file was written runs on as its owner's, the
// others run for no one; invoice lines written before say nothing of their
// one-off parts. A second start changes nothing, nor the rows' bytes counted.
void TestDataFile::earlierRunsKeepTheirRunnerAndLinesTheirMeaning()
{
    TestServer server;
    const QByteArray running = QByteArray(dataFileEarlierReleaseWithTasks(2000)) + R"sql(
UPDATE tasks SET status = 'in_progress', started_at = '2026-01-05T10:00:00.000000+00:00'
WHERE id = '0b0b0b0b-0000-4000-8000-000000000004';
)sql";
    QVERIFY(dataFileRun(server.dataFile(), running.constData()).isEmpty());
    const char* const runners =
        "SELECT title || ' ' || status || ' ' || coalesce(started_by, '-') FROM tasks "
        "WHERE started_by IS NOT NULL OR status = 'in_progress' ORDER BY id";
    const char* const counted = "SELECT user_id || ' ' || bytes FROM account_row_bytes ORDER BY user_id";
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    server.stop();
    const QStringList upgraded = dataFileRun(server.dataFile(), runners);
    QCOMPARE(upgraded, QStringList{u"Second in_progress 0b0b0b0b-0000-4000-8000-000000000001"_s});
    QCOMPARE(dataFileRun(server.dataFile(), "SELECT count(*) FROM tasks"), QStringList{u"2003"_s});
    QCOMPARE(dataFileRun(server.dataFile(), "SELECT count(*) FROM pragma_table_info('invoice_lines') "
                                            "WHERE name = 'one_offs'"),
             QStringList{u"1"_s});
    const QStringList bytes = dataFileRun(server.dataFile(), counted);
    QCOMPARE(bytes.size(), 1);

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    server.stop();
    QCOMPARE(dataFileRun(server.dataFile(), runners), upgraded);
    QCOMPARE(dataFileRun(server.dataFile(), counted), bytes);
    QCOMPARE(dataFileRun(server.dataFile(), "PRAGMA foreign_key_check"), QStringList());
}

void TestDataFile::everyReferenceLeadsAnIndex_data()
{
    QTest::addColumn<bool>("earlierRelease");
    QTest::newRow("new file") << false;
    QTest::newRow("earlier release's file") << true;
}

void TestDataFile::everyReferenceLeadsAnIndex()
{
    QFETCH(bool, earlierRelease);
    TestServer server;
    if (earlierRelease)
        QVERIFY(dataFileRun(server.dataFile(), dataFileEarlierRelease).isEmpty());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    server.stop();
    QCOMPARE(dataFileRun(
                 server.dataFile(),
                 "SELECT m.name || '.' || f.\"from\" FROM sqlite_schema m, pragma_foreign_key_list(m.name) f "
                 "WHERE m.type = 'table' AND NOT EXISTS (SELECT 1 FROM pragma_index_list(m.name) l, "
                 "pragma_index_info(l.name) i WHERE l.partial = 0 AND i.seqno = 0 AND i.name = f.\"from\") "
                 "ORDER BY 1"),
             QStringList());
}

VORNELO_TEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
