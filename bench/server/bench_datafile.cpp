// vornelo-server's start on a large data file of the release before schema
// versions: the one-time upgrade, and each later start on the upgraded file,
// with the disk the file and its log take. With VORNELO_PREVIOUS_SERVER naming
// the previous release's program, the same runs for it, in the same run.
// VORNELO_BENCH_DATA_MB sets the size of the earlier release's file (8 unless
// set; the figures of the issue are for 204).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>
#include <sqlite3.h>

namespace {

// The earlier release's tables (its stamps defaulted to the clock, to the
// millisecond) with the indexes of the entries, filled to about `megabytes`
// with time entries.
const char* const earlierReleaseTables = R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE auth_users (
    id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE, encrypted_password TEXT,
    email_confirmed_at TEXT, confirmation_sent_at TEXT, recovery_sent_at TEXT, last_sign_in_at TEXT,
    raw_app_meta_data TEXT NOT NULL DEFAULT '{}', raw_user_meta_data TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE projects (
    id uuid NOT NULL PRIMARY KEY, user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    name text NOT NULL, description text,
    created_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00')),
    updated_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00')));
CREATE TABLE tasks (
    id uuid NOT NULL PRIMARY KEY, user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    project_id uuid NOT NULL REFERENCES projects(id) ON DELETE CASCADE, title text NOT NULL,
    description text, status text NOT NULL DEFAULT 'not_started',
    created_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00')),
    updated_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00')));
CREATE TABLE time_entries (
    id uuid NOT NULL PRIMARY KEY, user_id uuid NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
    task_id uuid NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
    project_id uuid NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    started_at timestamptz NOT NULL, ended_at timestamptz NOT NULL, duration_seconds bigint NOT NULL DEFAULT 0,
    logged_by_email text,
    created_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00')),
    updated_at timestamptz NOT NULL DEFAULT ((strftime('%Y-%m-%dT%H:%M:%f', 'now') || '000+00:00')));
CREATE INDEX time_entries_task_id_idx ON time_entries (task_id);
CREATE INDEX time_entries_recent_idx ON time_entries (ended_at, id, user_id);
CREATE INDEX time_entries_user_recent_idx ON time_entries (user_id, ended_at, id);
CREATE INDEX time_entries_project_user_recent_idx ON time_entries (project_id, user_id, ended_at, id);
INSERT INTO auth_users (id, email, created_at, updated_at)
VALUES ('0d0d0d0d-0000-4000-8000-000000000001', 'busy@example.com', '2026-01-05T09:00:00Z', '2026-01-05T09:00:00Z');
INSERT INTO projects (id, user_id, name) VALUES
    ('0d0d0d0d-0000-4000-8000-000000000002', '0d0d0d0d-0000-4000-8000-000000000001', 'Busy');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)
INSERT INTO tasks (id, user_id, project_id, title, description)
SELECT printf('0d0d0d0d-0000-4000-8001-%012d', i), '0d0d0d0d-0000-4000-8000-000000000001',
       '0d0d0d0d-0000-4000-8000-000000000002', 'Task ' || i, hex(randomblob(100)) FROM n;
)sql";

// About 200 bytes a row, with its keys.
const char* const earlierReleaseEntries = R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {rows})
INSERT INTO time_entries (id, user_id, task_id, project_id, started_at, ended_at, duration_seconds,
                          logged_by_email)
SELECT printf('0d0d0d0d-0000-4000-8002-%012d', i), '0d0d0d0d-0000-4000-8000-000000000001',
       printf('0d0d0d0d-0000-4000-8001-%012d', 1 + i % 5000), '0d0d0d0d-0000-4000-8000-000000000002',
       strftime('%Y-%m-%dT%H:%M:%f000+00:00', 1700000000 + i * 60, 'unixepoch'),
       strftime('%Y-%m-%dT%H:%M:%f000+00:00', 1700000000 + i * 60 + 45, 'unixepoch'), 45,
       'busy@example.com' FROM n;
)sql";

QTemporaryDir* folder = nullptr;

bool writeEarlierRelease(const QString& path, int megabytes)
{
    sqlite3* db = nullptr;
    bool written = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
                   sqlite3_exec(db, earlierReleaseTables, nullptr, nullptr, nullptr) == SQLITE_OK;

    const QByteArray entries =
        QString::fromUtf8(earlierReleaseEntries)
            .replace(QStringLiteral("{rows}"), QString::number(qint64(megabytes) * 1206))
            .toUtf8();
    written = written && sqlite3_exec(db, entries.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!written)
        std::fprintf(stderr, "bench_server_data_file: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return written;
}

double megabytesOf(const QString& path)
{
    return double(QFileInfo(path).size()) / (1024 * 1024);
}

// Starts `program` on `file`; the milliseconds until its address, none when it gave none.
std::optional<double> startAndStop(const QString& program, const QString& file)
{
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    server.start(program, {QStringLiteral("--data"), file, QStringLiteral("--port"), QStringLiteral("0")});
    std::optional<double> took;
    while (server.waitForReadyRead(600000) || server.canReadLine()) {
        if (!server.canReadLine())
            continue;
        if (server.readLine().contains("\"url\"")) {
            took = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    // As the application ends it.
    server.terminate();
    if (!server.waitForFinished(600000))
        server.kill();
    server.waitForFinished();
    return took;
}

QString fileOf(const QString& name)
{
    return folder->filePath(name + QStringLiteral(".db"));
}

// The one-time upgrade of a copy of the earlier release's file.
void upgrade(benchmark::State& state, const QString& program, const QString& name)
{
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString& left : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(fileOf(name) + left);
        QFile::copy(fileOf(QStringLiteral("earlier")), fileOf(name));
        state.ResumeTiming();
        const std::optional<double> took = startAndStop(program, fileOf(name));
        if (!took) {
            state.SkipWithError("the server gave no address");
            return;
        }
        state.SetIterationTime(*took / 1e3);
    }
    state.counters["earlier_file_mb"] = megabytesOf(fileOf(QStringLiteral("earlier")));
    state.counters["file_mb"] = megabytesOf(fileOf(name));
    state.counters["log_mb"] = megabytesOf(fileOf(name) + QStringLiteral("-wal"));
}

// A later start on the file that server upgraded.
void start(benchmark::State& state, const QString& program, const QString& name)
{
    if (!QFileInfo::exists(fileOf(name))) {
        state.SkipWithError("no upgraded file: run the upgrade first");
        return;
    }
    for (auto _ : state) {
        const std::optional<double> took = startAndStop(program, fileOf(name));
        if (!took) {
            state.SkipWithError("the server gave no address");
            return;
        }
        state.SetIterationTime(*took / 1e3);
    }
    state.counters["file_mb"] = megabytesOf(fileOf(name));
    state.counters["log_mb"] = megabytesOf(fileOf(name) + QStringLiteral("-wal"));
}

void registerFor(const char* label, const QString& program)
{
    const QString name = QString::fromLatin1(label);
    benchmark::RegisterBenchmark((std::string("BM_UpgradeEarlierReleaseFile/") + label).c_str(),
                                 [program, name](benchmark::State& state) { upgrade(state, program, name); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark((std::string("BM_StartOnUpgradedFile/") + label).c_str(),
                                 [program, name](benchmark::State& state) { start(state, program, name); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir temporary;
    folder = &temporary;
    const int megabytes = qEnvironmentVariableIsSet("VORNELO_BENCH_DATA_MB")
                              ? qEnvironmentVariableIntValue("VORNELO_BENCH_DATA_MB")
                              : 8;
    if (!temporary.isValid() || !writeEarlierRelease(fileOf(QStringLiteral("earlier")), megabytes)) {
        std::fprintf(stderr, "bench_server_data_file: the earlier release's file could not be written\n");
        return 1;
    }
    const QString previous = qEnvironmentVariable("VORNELO_PREVIOUS_SERVER");
    if (!previous.isEmpty())
        registerFor("previous", previous);
    registerFor("this", qEnvironmentVariable("VORNELO_SERVER"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
