// The program started again after an update waits for the earlier process to
// end, also when that process has ended but its parent has not collected it.

#include "support/TestMain.h"
#include "updater/Relaunch.h"

#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// A child of this test that nobody but the test collects.
pid_t relaunchSpawn(const char* program, const char* argument)
{
    pid_t pid = 0;
    char* arguments[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    if (::posix_spawn(&pid, program, nullptr, nullptr, arguments, environ) != 0)
        return 0;
    return pid;
}

// Blocks until `pid` has ended, and leaves it uncollected.
bool relaunchAwaitEnd(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) == 0;
}

} // namespace

class RelaunchTest : public QObject
{
    Q_OBJECT

private slots:
    void waitsOnlyWhileTheEarlierProcessRuns_data();
    void waitsOnlyWhileTheEarlierProcessRuns();
};

void RelaunchTest::waitsOnlyWhileTheEarlierProcessRuns_data()
{
    QTest::addColumn<bool>("endsWhileWaitedFor");
    QTest::addColumn<bool>("collected");
    QTest::newRow("ended before, collected") << false << true;
    QTest::newRow("ended before, not yet collected") << false << false;
    QTest::newRow("ends meanwhile, not yet collected") << true << false;
}

void RelaunchTest::waitsOnlyWhileTheEarlierProcessRuns()
{
    QFETCH(bool, endsWhileWaitedFor);
    QFETCH(bool, collected);
    const pid_t earlier = relaunchSpawn("/bin/sleep", "600");
    QVERIFY(earlier > 0);
    std::unique_ptr<QThread> waiting(QThread::create([] { Relaunch::waitForEarlierProcess(); }));
    bool reaped = false;
    // Once the child is collected, the wait ends too.
    const auto cleanUp = qScopeGuard([&] {
        ::kill(earlier, SIGKILL);
        if (!reaped)
            ::waitpid(earlier, nullptr, 0);
        waiting->wait();
    });
    const auto end = [&] {
        ::kill(earlier, SIGKILL);
        if (collected)
            reaped = ::waitpid(earlier, nullptr, 0) == earlier;
        else
            QVERIFY(relaunchAwaitEnd(earlier));
    };
    if (!endsWhileWaitedFor)
        end();

    qputenv(Relaunch::afterProcessVariable, QByteArray::number(earlier));
    waiting->start();
    if (endsWhileWaitedFor) {
        QVERIFY(!waiting->isFinished());
        end();
    }
    // Well within the minute after which the program goes on regardless.
    QTRY_VERIFY_WITH_TIMEOUT(waiting->isFinished(), 20000);
    QVERIFY(!qEnvironmentVariableIsSet(Relaunch::afterProcessVariable));
}

VORNELO_TEST_GUILESS_MAIN(RelaunchTest)
#include "tst_relaunch.moc"
