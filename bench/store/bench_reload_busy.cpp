#include "BusyAccountSeed.h"
#include "accounts/AuthStore.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "store/AppStore.h"
#include "support/Await.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

// Full reloads on a database that another account fills: 200,000 time
// entries of its own, ending in the same month as the reading accounts'.
// The reads of the other accounts must not walk them.
// Aim: the 20,000-entry reload under 0.5 s, the small one a few requests' time.

namespace {

constexpr int projectCount = 200;
constexpr int tasksPerProject = 25; // 5,000 tasks

struct AccountShape
{
    const char* email;
    int projects;
    int tasksPerProject;
    int entriesPerTask;
    int spacingSeconds; // between one entry's end and the next older one's
};

// The busy account that the reloads are measured beside: 200,000 entries over 28 days.
constexpr AccountShape otherAccount{"other@example.com", projectCount, tasksPerProject, 40, 12};
// The same with 20,000 entries, for the brief run of the test suite
// (BENCH_RELOAD_BUSY_SMOKE set), which only checks that the benchmark works.
constexpr AccountShape smokeOtherAccount{"other@example.com", projectCount, tasksPerProject, 4, 120};
// The account of the reload benchmark: 20,000 entries over 14 days.
constexpr AccountShape busyAccount{"busy@example.com", projectCount, tasksPerProject, 4, 60};
// A small account: 100 entries over 4 days.
constexpr AccountShape smallAccount{"small@example.com", 1, 10, 10, 3600};

class Accounts
{
public:
    bool start()
    {
        if (!m_server.start())
            return false;
        qputenv("SUPABASE_URL", m_server.url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server.anonKey().toUtf8());
        m_other =
            signUp(qEnvironmentVariableIsSet("BENCH_RELOAD_BUSY_SMOKE") ? smokeOtherAccount : otherAccount);
        m_busy = signUp(busyAccount);
        m_small = signUp(smallAccount);
        return m_other && m_busy && m_small;
    }

    AuthStore& busy() { return *m_busy; }
    AuthStore& small() { return *m_small; }

private:
    std::unique_ptr<AuthStore> signUp(const AccountShape& shape)
    {
        auto auth = std::make_unique<AuthStore>(); // after the backend's address is set
        const AuthStore::RegisterResult result = awaitTask(auth->registerAccount(
            QString::fromLatin1(shape.email), QStringLiteral("a long bench password"), std::nullopt));
        if (result.kind() != AuthStore::RegisterResult::Kind::signedIn)
            return nullptr;
        const QString token = awaitTask(auth->validToken(30)).value_or(QString());
        const QList<TaskItem> tasks =
            BusyAccountSeed::projectsWithTasks(token, shape.projects, shape.tasksPerProject);
        if (tasks.size() != shape.projects * shape.tasksPerProject)
            return nullptr;
        const QDateTime newestEnd = QDateTime::currentDateTimeUtc().addSecs(-60);
        if (!BusyAccountSeed::timeEntries(token, tasks, shape.entriesPerTask, newestEnd,
                                          shape.spacingSeconds))
            return nullptr;
        return auth;
    }

    // The reload reads all 5,000 tasks in one request, past the hosted 1,000-row cap.
    TestServer m_server{{QStringLiteral("--max-rows"), QString::number(projectCount* tasksPerProject)}};
    std::unique_ptr<AuthStore> m_other;
    std::unique_ptr<AuthStore> m_busy;
    std::unique_ptr<AuthStore> m_small;
};

std::unique_ptr<Accounts> accounts;

void reload(benchmark::State& state, AuthStore& auth, const AccountShape& shape)
{
    AppStore store;
    for (auto _ : state) {
        awaitTask(store.sync().refreshAll(auth));
        if (store.lastError()) {
            state.SkipWithError("the reload failed");
            return;
        }
    }
    qsizetype entries = 0;
    for (const QList<TimeEntry>& list : store.entries().entriesByTask())
        entries += list.size();
    if (entries != qsizetype(shape.projects) * shape.tasksPerProject * shape.entriesPerTask)
        state.SkipWithError("the reload missed entries");
    state.counters["entries"] = double(entries);
    state.counters["unbilled"] = double(store.billing().unbilledEntries().size());
}

// The 20,000-entry account of the reload benchmark.
void BM_FullReloadBesideBusyAccount(benchmark::State& state)
{
    reload(state, accounts->busy(), busyAccount);
    state.SetLabel("aim: under 500 ms");
}
BENCHMARK(BM_FullReloadBesideBusyAccount)->Unit(benchmark::kMillisecond)->UseRealTime();

// An account of 100 entries.
void BM_SmallReloadBesideBusyAccount(benchmark::State& state)
{
    reload(state, accounts->small(), smallAccount);
}
BENCHMARK(BM_SmallReloadBesideBusyAccount)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    accounts = std::make_unique<Accounts>();
    if (!accounts->start()) {
        std::fprintf(stderr, "bench_store_reload_busy: the server could not be started and filled\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    accounts.reset();
    return 0;
}
