#pragma once

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>

class QProcess;

// Waits for a child process to get going or to end, through `SignalWait`:
// an answer of the process that comes after the wait has ended (its end in
// the turn of the limit) reaches nobody, however long the process object
// lives on. The process is the caller's and outlives the wait.
namespace ProcessWait {

// Whether the process got going (it may have ended since): false when it
// could not start, or is still starting at `deadline`.
QCoro::Task<bool> started(QProcess* process, QDeadlineTimer deadline);

// Whether the process has ended by `deadline`.
QCoro::Task<bool> finished(QProcess* process, QDeadlineTimer deadline);

} // namespace ProcessWait
