#include "BusyAccountSeed.h"
#include "accounts/AuthStore.h"
#include "app/VorneloApp.h"
#include "platform/keychain/Keychain.h"
#include "records/TaskItem.h"
#include "shell/SidebarProjectModel.h"
#include "shell/views/MainView.h"
#include "shell/views/MainWindow.h"
#include "shell/views/SidebarView.h"
#include "support/Await.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int projectCount = 200;
constexpr int tasksPerProject = 25; // 5,000 tasks
const QString email = QStringLiteral("cold@example.com");
const QString password = QStringLiteral("a long bench password");

// A fresh server holding the projects and tasks of a busy account.
class BusyAccount
{
public:
    bool start()
    {
        if (!m_server.start())
            return false;
        qputenv("SUPABASE_URL", m_server.url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server.anonKey().toUtf8());
        AuthStore auth;
        const AuthStore::RegisterResult result =
            awaitTask(auth.registerAccount(email, password, std::nullopt));
        if (result.kind() != AuthStore::RegisterResult::Kind::signedIn)
            return false;
        m_token = awaitTask(auth.validToken(30)).value_or(QString());
        return seed();
    }

private:
    bool seed()
    {
        return BusyAccountSeed::projectsWithTasks(m_token, projectCount, tasksPerProject).size() ==
               projectCount * tasksPerProject;
    }

    TestServer m_server{{QStringLiteral("--max-rows"), QString::number(projectCount* tasksPerProject)}};
    QString m_token;
};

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

// The resident memory of this process in megabytes.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

int shownProjects(const MainWindow& window)
{
    const MainView* view = window.mainView();
    return view ? view->sidebar()->projectModel()->projectCount() : 0;
}

qsizetype loadedTasks(VorneloApp& app)
{
    qsizetype count = 0;
    for (const QList<TaskItem>& list : app.store().tasks().tasksByProject())
        count += list.size();
    return count;
}

std::unique_ptr<BusyAccount> account;
bool sessionKept = false;
// The resident memory of this process once the account was seeded, before
// the first start: the harness's own share of the in-process figure.
double harnessMegabytes = 0;

// The argument that makes this program a fresh application process: it
// starts, loads the account once, prints what it measured and ends.
constexpr const char* loadOnceArgument = "--load-once";
constexpr const char* signInArgument = "--sign-in";

struct Startup
{
    double firstWindowMs = 0;
    double loadedMs = 0;
    double residentMb = 0;
};

// Starts the application, signs in unless the session is restored, and
// waits for the loaded main window and the idle turn after it; nothing when
// it does not get there. The load's time ends at the loaded window.
std::optional<Startup> startAndLoad(std::unique_ptr<VorneloApp>& app, bool signIn, const char** failure)
{
    QElapsedTimer clock;
    clock.start();
    app = std::make_unique<VorneloApp>();
    app->start();
    MainWindow& window = app->mainWindow();
    if (!waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); })) {
        *failure = "the main window never showed";
        return std::nullopt;
    }
    Startup startup;
    startup.firstWindowMs = double(clock.nsecsElapsed()) / 1e6;
    if (signIn)
        app->auth().signIn(email, password);
    // Loaded: the session started (its full reload settled) and the window shows it all.
    const auto loaded = [&] {
        return app->session().isStarted() && shownProjects(window) == projectCount &&
               loadedTasks(*app) == 5000;
    };
    if (!waitFor(loaded)) {
        *failure = "the account did not load";
        return std::nullopt;
    }
    startup.loadedMs = double(clock.nsecsElapsed()) / 1e6;
    // Settled: the event loop has had the idle turn that follows the load at
    // once for a user, and run what the load left for it.
    bool idleTurn = false;
    QTimer::singleShot(0, [&idleTurn] { idleTurn = true; });
    if (!waitFor([&idleTurn] { return idleTurn; })) {
        *failure = "the event loop never came to an idle turn";
        return std::nullopt;
    }
    startup.residentMb = residentMegabytes();
    return startup;
}

// With VORNELO_BENCH_SMAPS naming a file, the fresh process copies its memory
// map there at the loaded window, each mapping with its resident size, for a
// breakdown of the figure.
void keepMemoryMap()
{
    const QString target = qEnvironmentVariable("VORNELO_BENCH_SMAPS");
    if (target.isEmpty())
        return;
    QFile map(QStringLiteral("/proc/self/smaps"));
    QFile copy(target);
    if (map.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        copy.write(map.readAll());
}

// The fresh process: one start to the loaded window, its figures on stdout.
int loadOnce(bool signIn)
{
    VorneloApp::prepareAppearance();
    std::unique_ptr<VorneloApp> app;
    const char* failure = nullptr;
    const std::optional<Startup> startup = startAndLoad(app, signIn, &failure);
    if (!startup) {
        std::fprintf(stderr, "bench_shell_cold_start: %s\n", failure);
        return 1;
    }
    keepMemoryMap();
    std::printf("%f %f\n", startup->firstWindowMs, startup->residentMb);
    return 0;
}

// From making the application to its main window showing the signed-in
// account's 200 projects with the 5,000 tasks loaded: the saved session is
// restored where a keyring keeps it, else the user signs in at once. Also
// the time to the first window on screen and the resident memory after the load.
void BM_ColdStartToLoadedMainWindow(benchmark::State& state)
{
    double firstWindowMs = 0;
    double firstStartMegabytes = 0;
    double megabytes = 0;
    for (auto _ : state) {
        std::unique_ptr<VorneloApp> app;
        const char* failure = nullptr;
        const std::optional<Startup> startup = startAndLoad(app, !sessionKept, &failure);
        if (!startup) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(startup->loadedMs / 1e3);
        firstWindowMs = startup->firstWindowMs;
        if (megabytes == 0)
            firstStartMegabytes = startup->residentMb;
        megabytes = startup->residentMb;
        state.PauseTiming();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["first_window_ms"] = firstWindowMs;
    // The third start's figure in this process, which also holds the
    // harness (the account's seeding) and what the earlier starts left.
    state.counters["resident_mb"] = megabytes;
    state.counters["first_start_resident_mb"] = firstStartMegabytes;
    state.counters["harness_mb"] = harnessMegabytes;
}
BENCHMARK(BM_ColdStartToLoadedMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same start in a fresh process of its own, as a user starts the
// program: its resident memory at the loaded window is the application's
// alone. Each iteration is one such process.
void BM_FreshProcessToLoadedMainWindow(benchmark::State& state)
{
    double firstWindowMs = 0;
    double megabytes = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QString::fromLatin1(loadOnceArgument)};
        if (!sessionKept)
            arguments.append(QString::fromLatin1(signInArgument));
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            state.SkipWithError("the fresh process did not load the account");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        firstWindowMs = figures.value(0).toDouble();
        megabytes = figures.value(1).toDouble();
    }
    state.counters["first_window_ms"] = firstWindowMs;
    state.counters["fresh_resident_mb"] = megabytes;
}
BENCHMARK(BM_FreshProcessToLoadedMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], loadOnceArgument) == 0)
        return loadOnce(argc > 2 && std::strcmp(argv[2], signInArgument) == 0);
    benchmark::Initialize(&argc, argv);
    account = std::make_unique<BusyAccount>();
    if (!account->start()) {
        std::fprintf(stderr, "bench_shell_cold_start: the server could not be started and filled\n");
        return 1;
    }
    sessionKept = QCoro::waitFor(Keychain::set(QStringLiteral("vornelo.bench.probe"), QStringLiteral("x")));
    QCoro::waitFor(Keychain::remove(QStringLiteral("vornelo.bench.probe")));
    VorneloApp::prepareAppearance();
    harnessMegabytes = residentMegabytes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
