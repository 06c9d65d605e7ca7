#include "BusyAccountSeed.h"
#include "accounts/AuthStore.h"
#include "composer/ComposerState.h"
#include "composer/views/ComposerView.h"
#include "store/AppStore.h"
#include "support/Await.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int taskCount = 50;
constexpr int entriesPerTask = 40; // 2,000 entries

// A fresh server with one hourly project whose tasks hold 2,000 entries of
// the last days, and a store signed in to it with everything loaded.
class BusyProject
{
public:
    bool start()
    {
        if (!m_server.start())
            return false;
        qputenv("SUPABASE_URL", m_server.url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server.anonKey().toUtf8());
        auth = std::make_unique<AuthStore>();
        store = std::make_unique<AppStore>();
        const AuthStore::RegisterResult result = awaitTask(auth->registerAccount(
            QStringLiteral("composer@example.com"), QStringLiteral("a long bench password"), std::nullopt));
        if (result.kind() != AuthStore::RegisterResult::Kind::signedIn)
            return false;
        const QString token = awaitTask(auth->validToken(30)).value_or(QString());
        if (!seed(token))
            return false;
        awaitTask(store->sync().refreshAll(*auth));
        awaitTask(store->billing().reloadBilledEntrySet(*auth));
        return store->billing().unbilledEntries().size() == taskCount * entriesPerTask;
    }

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
        for (int t = 0; t < taskCount; ++t)
            tasks.append(QJsonObject{{QStringLiteral("project_id"), projects.first().id},
                                     {QStringLiteral("title"), QStringLiteral("Task %1").arg(t)}});
        const QList<TaskItem> stored =
            BusyAccountSeed::insert<TaskItem>(QStringLiteral("tasks"), token, tasks);
        QJsonArray entries;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const TaskItem& task : stored) {
            for (int e = 0; e < entriesPerTask; ++e) {
                const QDateTime ended = now.addSecs(-3600 * (e * 12 + 1));
                entries.append(
                    QJsonObject{{QStringLiteral("task_id"), task.id},
                                {QStringLiteral("project_id"), task.project_id},
                                {QStringLiteral("started_at"), ended.addSecs(-1800).toString(Qt::ISODate)},
                                {QStringLiteral("ended_at"), ended.toString(Qt::ISODate)},
                                {QStringLiteral("duration_seconds"), 1800}});
            }
        }
        return BusyAccountSeed::insert<TimeEntry>(QStringLiteral("time_entries"), token, entries).size() ==
               entries.size();
    }

    TestServer m_server{{QStringLiteral("--max-rows"), QString::number(taskCount* entriesPerTask)}};
};

std::unique_ptr<BusyProject> project;

bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000)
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

// From making the composer to its window showing the period's work, every
// task ticked and priced after the composer's own reload of the billing data.
void BM_OpenComposerOn2000Entries(benchmark::State& state)
{
    double firstShownMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        ComposerView composer(*project->store, *project->auth, false);
        composer.resize(1240, 820);
        composer.show();
        firstShownMs = double(clock.nsecsElapsed()) / 1e6;
        const ComposerState& composerState = composer.state();
        if (!waitFor([&] {
                return !composerState.fields().working &&
                       composerState.fields().selectedTaskIds.size() == taskCount;
            })) {
            state.SkipWithError("the composer never ticked the work");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["first_shown_ms"] = firstShownMs;
}

BENCHMARK(BM_OpenComposerOn2000Entries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    project = std::make_unique<BusyProject>();
    if (!project->start()) {
        std::fprintf(stderr, "bench_composer_open: the server could not be started and filled\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    project.reset();
    return 0;
}
