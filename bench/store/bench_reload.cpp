#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "store/AppStore.h"
#include "support/Await.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int projectCount = 200;
constexpr int tasksPerProject = 25; // 5,000 tasks
constexpr int entriesPerTask = 4;   // 20,000 entries, all inside the reload's 30-day window
constexpr int rowsPerRequest = 1000;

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

private:
    template <typename Row>
    QList<Row> insert(const QString& table, const QJsonArray& rows)
    {
        QList<Row> stored;
        for (qsizetype from = 0; from < rows.size(); from += rowsPerRequest) {
            QJsonArray chunk;
            for (qsizetype i = from; i < std::min(rows.size(), from + rowsPerRequest); ++i)
                chunk.append(rows.at(i));
            stored.append(awaitTask(Supabase::shared().insert<Row>(table, m_token, chunk)));
        }
        return stored;
    }

    bool seed()
    {
        QJsonArray projects;
        for (int p = 0; p < projectCount; ++p)
            projects.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Project %1").arg(p)}});
        const QList<Project> storedProjects = insert<Project>(QStringLiteral("projects"), projects);

        QJsonArray tasks;
        for (const Project& project : storedProjects) {
            for (int t = 0; t < tasksPerProject; ++t)
                tasks.append(QJsonObject{{QStringLiteral("project_id"), project.id},
                                         {QStringLiteral("title"), QStringLiteral("Task %1").arg(t)}});
        }
        const QList<TaskItem> storedTasks = insert<TaskItem>(QStringLiteral("tasks"), tasks);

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
        const QList<TimeEntry> storedEntries = insert<TimeEntry>(QStringLiteral("time_entries"), entries);
        return storedProjects.size() == projectCount &&
               storedTasks.size() == projectCount * tasksPerProject && storedEntries.size() == entries.size();
    }

    // The reload reads all 5,000 tasks in one request, past the hosted 1,000-row cap.
    static constexpr int taskCount = projectCount * tasksPerProject;
    TestServer m_server{{QStringLiteral("--max-rows"), QString::number(taskCount)}};
    std::unique_ptr<AuthStore> m_auth;
    QString m_token;
};

std::unique_ptr<BusyAccount> account;

// A full reload: the four core reads (the time entries in 20 pages), the
// derived lists, teams and the five secondary loaders.
void BM_FullReload(benchmark::State& state)
{
    AppStore store;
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
}
BENCHMARK(BM_FullReload)->Unit(benchmark::kMillisecond)->UseRealTime();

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
