#include "updater/Relaunch.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <signal.h>

namespace {

// A process that has ended but whose parent has not collected it yet still
// answers kill(pid, 0); its state in /proc says that it has ended ('Z', or
// 'X' while it is being collected). A process this user may not signal is
// another one that took the number.
bool relaunchHasEnded(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": the name may hold spaces and parentheses itself.
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(") ");
    if (nameEnd < 0 || nameEnd + 2 >= line.size())
        return false;
    const char state = line.at(nameEnd + 2);
    return state == 'Z' || state == 'X';
}

} // namespace

namespace Relaunch {

bool start(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(afterProcessVariable),
                       QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

void waitForEarlierProcess()
{
    bool named = false;
    const qint64 pid = qEnvironmentVariableIntValue(afterProcessVariable, &named);
    qunsetenv(afterProcessVariable);
    if (!named || pid <= 1)
        return;
    for (int round = 0; round < 300 && !relaunchHasEnded(pid_t(pid)); ++round)
        QThread::msleep(200);
}

} // namespace Relaunch
