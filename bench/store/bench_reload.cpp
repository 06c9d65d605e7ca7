#include "BusyAccountSeed.h"
#include "accounts/AuthStore.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "store/AppStore.h"
#include "support/Await.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int projectCount = 200;
constexpr int tasksPerProject = 25; // 5,000 tasks
constexpr int entriesPerTask = 4;   // 20,000 entries, all inside the reload's 30-day window

// A signed-in user on a fresh server, holding the rows of a busy account,
// written in requests of 1000 rows each.
class BusyAccount
{
public:
    bool start()
    {
        if (!m_server.start())
            return false;
        qputenv("SUPABASE_URL", m_server.url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server.anonKey().toUtf8());
        m_auth = std::make_unique<AuthStore>(); // after the backend's address is set
        const AuthStore::RegisterResult result = awaitTask(m_auth->registerAccount(
            QStringLiteral("busy@example.com"), QStringLiteral("a long bench password"), std::nullopt));
        if (result.kind() != AuthStore::RegisterResult::Kind::signedIn)
            return false;
        m_token = awaitTask(m_auth->validToken(30)).value_or(QString());
        return seed();
    }

    AuthStore& auth() { return *m_auth; }
    qint64 serverPid() const { return m_server.pid(); }

private:
    bool seed()
    {
        const QList<TaskItem> storedTasks =
            BusyAccountSeed::projectsWithTasks(m_token, projectCount, tasksPerProject);

        const QDateTime now = QDateTime::currentDateTimeUtc();
        QJsonArray entries;
        int n = 0;
        for (const TaskItem& task : storedTasks) {
            for (int e = 0; e < entriesPerTask; ++e) {
                const QDateTime end = now.addSecs(-60 * (++n));
                entries.append(
                    QJsonObject{{QStringLiteral("task_id"), task.id},
                                {QStringLiteral("project_id"), task.project_id},
                                {QStringLiteral("started_at"), end.addSecs(-1800).toString(Qt::ISODate)},
                                {QStringLiteral("ended_at"), end.toString(Qt::ISODate)},
                                {QStringLiteral("duration_seconds"), 1800}});
            }
        }
        const QList<TimeEntry> storedEntries =
            BusyAccountSeed::insert<TimeEntry>(QStringLiteral("time_entries"), m_token, entries);
        return storedTasks.size() == projectCount * tasksPerProject && storedEntries.size() == entries.size();
    }

    // The reload reads all 5,000 tasks in one request, past the hosted 1,000-row cap.
    static constexpr int taskCount = projectCount * tasksPerProject;
    TestServer m_server{{QStringLiteral("--max-rows"), QString::number(taskCount)}};
    std::unique_ptr<AuthStore> m_auth;
    QString m_token;
};

std::unique_ptr<BusyAccount> account;

// The processor time the process `pid` has used, in milliseconds; 0 when it cannot be read.
double processorMilliseconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command's name, which ends with the last ')': utime and stime are the 12th and
    // 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// A full reload: the four core reads (the time entries in 20 pages), the
// derived lists, teams and the five secondary loaders.
void BM_FullReload(benchmark::State& state)
{
    AppStore store;
    const double serverBefore = processorMilliseconds(account->serverPid());
    for (auto _ : state) {
        awaitTask(store.sync().refreshAll(account->auth()));
        if (store.lastError() || store.entries().recentEntries().size() != 50) {
            state.SkipWithError("the reload failed");
            return;
        }
    }
    qsizetype entries = 0;
    for (const QList<TimeEntry>& list : store.entries().entriesByTask())
        entries += list.size();
    state.counters["entries"] = double(entries);
    qsizetype tasks = 0;
    for (const QList<TaskItem>& list : store.tasks().tasksByProject())
        tasks += list.size();
    state.counters["tasks"] = double(tasks);
    // The server's share of the work; the process's own is the CPU column.
    state.counters["server_cpu_ms"] = benchmark::Counter(
        processorMilliseconds(account->serverPid()) - serverBefore, benchmark::Counter::kAvgIterations);
    state.SetLabel("aim: under 500 ms");
}
BENCHMARK(BM_FullReload)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    account = std::make_unique<BusyAccount>();
    if (!account->start()) {
        std::fprintf(stderr, "bench_store_reload: the server could not be started and filled\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    account.reset();
    return 0;
}
