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
#include <QWindow>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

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

// From making the application to its main window showing the signed-in
// account's 200 projects with the 5,000 tasks loaded: the saved session is
// restored where a keyring keeps it, else the user signs in at once. Also
// the time to the first window on screen and the resident memory after the load.
void BM_ColdStartToLoadedMainWindow(benchmark::State& state)
{
    double firstWindowMs = 0;
    double megabytes = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto app = std::make_unique<VorneloApp>();
        app->start();
        MainWindow& window = app->mainWindow();
        if (!waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); })) {
            state.SkipWithError("the main window never showed");
            return;
        }
        firstWindowMs = double(clock.nsecsElapsed()) / 1e6;
        if (!sessionKept)
            app->auth().signIn(email, password);
        if (!waitFor([&] { return shownProjects(window) == projectCount && loadedTasks(*app) == 5000; })) {
            state.SkipWithError("the account did not load");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        megabytes = residentMegabytes();
        state.PauseTiming();
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["first_window_ms"] = firstWindowMs;
    state.counters["resident_mb"] = megabytes;
}
BENCHMARK(BM_ColdStartToLoadedMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    account = std::make_unique<BusyAccount>();
    if (!account->start()) {
        std::fprintf(stderr, "bench_shell_cold_start: the server could not be started and filled\n");
        return 1;
    }
    sessionKept = Keychain::set(QStringLiteral("vornelo.bench.probe"), QStringLiteral("x"));
    Keychain::remove(QStringLiteral("vornelo.bench.probe"));
    VorneloApp::prepareAppearance();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
