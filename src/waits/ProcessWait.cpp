#include "waits/ProcessWait.h"

#include "waits/SignalWait.h"

#include <QProcess>

namespace ProcessWait {

QCoro::Task<bool> started(QProcess* process, QDeadlineTimer deadline)
{
    // A start that fails ends in NotRunning, which changes the state too.
    SignalWait changed(process, &QProcess::stateChanged);
    while (process->state() == QProcess::Starting) {
        if (co_await changed.next(deadline) != SignalWait::End::signalled)
            co_return false;
    }
    // A process may have started and ended already by the time the wait goes on.
    co_return process->state() == QProcess::Running || process->error() != QProcess::FailedToStart;
}

QCoro::Task<bool> finished(QProcess* process, QDeadlineTimer deadline)
{
    SignalWait ended(process, &QProcess::finished);
    while (process->state() != QProcess::NotRunning) {
        const SignalWait::End end = co_await ended.next(deadline);
        if (end == SignalWait::End::senderGone)
            co_return false;
        if (end == SignalWait::End::timedOut)
            break;
    }
    co_return process->state() == QProcess::NotRunning;
}

} // namespace ProcessWait
