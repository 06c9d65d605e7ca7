#include "BusyAccountSeed.h"
#include "accounts/AuthStore.h"
#include "composer/ComposerState.h"
#include "composer/views/ComposerView.h"
#include "store/AppStore.h"
#include "support/Await.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

// The benchmarks' server, started once: each busy project is an account of its own.
std::unique_ptr<TestServer> server;

// An account with one hourly project whose tasks hold unbilled entries of the
// last days, and a store signed in to it with everything loaded.
class BusyProject
{
public:
    BusyProject(int tasks, int entriesPerTask) : m_tasks(tasks), m_entriesPerTask(entriesPerTask) {}

    bool start()
    {
        auth = std::make_unique<AuthStore>();
        store = std::make_unique<AppStore>();
        const QString email = QStringLiteral("composer-%1-%2@example.com").arg(m_tasks).arg(m_entriesPerTask);
        const AuthStore::RegisterResult result =
            awaitTask(auth->registerAccount(email, QStringLiteral("a long bench password"), std::nullopt));
        if (result.kind() != AuthStore::RegisterResult::Kind::signedIn)
            return false;
        const QString token = awaitTask(auth->validToken(30)).value_or(QString());
        if (!seed(token))
            return false;
        awaitTask(store->sync().refreshAll(*auth));
        awaitTask(store->billing().reloadBilledEntrySet(*auth));
        return store->billing().unbilledEntries().size() == m_tasks * m_entriesPerTask;
    }

    int tasks() const { return m_tasks; }

    // Made once the backend's address is set.
    std::unique_ptr<AuthStore> auth;
    std::unique_ptr<AppStore> store;

private:
    bool seed(const QString& token)
    {
        const QJsonObject billing{{QStringLiteral("model"), QStringLiteral("hourly")},
                                  {QStringLiteral("unit_price"), 95}};
        const QList<Project> projects = BusyAccountSeed::insert<Project>(
            QStringLiteral("projects"), token,
            QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Harbour")},
                                   {QStringLiteral("billing"), billing}}});
        if (projects.size() != 1)
            return false;
        QJsonArray tasks;
        for (int t = 0; t < m_tasks; ++t)
            tasks.append(QJsonObject{{QStringLiteral("project_id"), projects.first().id},
                                     {QStringLiteral("title"), QStringLiteral("Task %1").arg(t)}});
        const QList<TaskItem> stored =
            BusyAccountSeed::insert<TaskItem>(QStringLiteral("tasks"), token, tasks);
        if (stored.size() != m_tasks)
            return false;
        // Within the composer's first period (the last 30 days), however many there are.
        const int spacing = std::max(60, 20 * 24 * 3600 / (m_tasks * m_entriesPerTask));
        return BusyAccountSeed::timeEntries(token, stored, m_entriesPerTask,
                                            QDateTime::currentDateTimeUtc().addSecs(-3600), spacing);
    }

    int m_tasks;
    int m_entriesPerTask;
};

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The longest the main thread did not turn its event loop while the probe
// ran: what a user of the main window would feel as a freeze.
class StallProbe : public QObject
{
public:
    StallProbe()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { longest = std::max(longest, m_since.restart()); });
        m_since.start();
        m_timer.start();
    }

    qint64 longest = 0;

private:
    QTimer m_timer;
    QElapsedTimer m_since;
};

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

// The busy projects made so far, by their tasks and entries per task.
std::map<std::pair<int, int>, std::unique_ptr<BusyProject>> busyProjects;

// A busy project of `tasks` tasks with `entriesPerTask` entries each, made
// once for all the benchmark's iterations.
BusyProject* busyProject(int tasks, int entriesPerTask)
{
    std::unique_ptr<BusyProject>& project = busyProjects[{tasks, entriesPerTask}];
    if (!project) {
        project = std::make_unique<BusyProject>(tasks, entriesPerTask);
        if (!project->start())
            return nullptr;
    }
    return project.get();
}

// From making the composer to its window showing the period's work, every
// task ticked and priced after the composer's own reload of the billing data;
// with the longest time the main thread stood still meanwhile, and the
// resident memory the composer added.
void BM_OpenComposer(benchmark::State& state)
{
    BusyProject* project = busyProject(int(state.range(0)), int(state.range(1)));
    if (!project) {
        state.SkipWithError("the account could not be filled");
        return;
    }
    double firstShownMs = 0;
    qint64 longestStall = 0;
    double addedMegabytes = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        ComposerView composer(*project->store, *project->auth, false);
        composer.resize(1240, 820);
        composer.show();
        firstShownMs = double(clock.nsecsElapsed()) / 1e6;
        const ComposerState& composerState = composer.state();
        if (!waitFor(
                [&] {
                    return !composerState.fields().working &&
                           composerState.fields().selectedTaskIds.size() == project->tasks();
                },
                600000)) {
            state.SkipWithError("the composer never ticked the work");
            return;
        }
        // What the window shows of it drawn once.
        composer.repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        longestStall = std::max(longestStall, probe.longest);
        addedMegabytes = std::max(addedMegabytes, residentMegabytes() - before);
    }
    state.counters["first_shown_ms"] = firstShownMs;
    state.counters["longest_stall_ms"] = double(longestStall);
    state.counters["added_MB"] = addedMegabytes;
}

// 2,000 entries of 50 tasks; 20,000 entries of 2,000 tasks; 20,000 tasks of one entry each.
BENCHMARK(BM_OpenComposer)
    ->ArgNames({"tasks", "entries_each"})
    ->Args({50, 40})
    ->Args({2000, 10})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Pages as long as the longest of the reads.
    server = std::make_unique<TestServer>(QStringList{QStringLiteral("--max-rows"), QStringLiteral("20000")});
    if (!server->start()) {
        std::fprintf(stderr, "bench_composer_open: the server could not be started\n");
        return 1;
    }
    qputenv("SUPABASE_URL", server->url().toString().toUtf8());
    qputenv("SUPABASE_ANON_KEY", server->anonKey().toUtf8());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    busyProjects.clear();
    server.reset();
    return 0;
}
