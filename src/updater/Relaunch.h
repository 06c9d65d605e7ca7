#pragma once

#include <QString>
#include <QStringList>

// Starting the program again after an update. The new process waits until
// this one has ended before it claims the single instance, so it does not hand
// itself over to the process that is quitting.
namespace Relaunch {

// The environment variable that names the process to wait for.
inline constexpr auto afterProcessVariable = "VORNELO_RELAUNCH_AFTER_PID";

// Starts `program` with `arguments`, detached, told to wait for this process.
// False, with the reason in `error`, when it cannot be started.
bool start(const QString& program, const QStringList& arguments, QString* error);

// Called first by the program: when it was started by start(), waits until the
// earlier process has ended, at most a minute, and forgets the variable so that
// programs it starts do not wait as well.
void waitForEarlierProcess();

} // namespace Relaunch
