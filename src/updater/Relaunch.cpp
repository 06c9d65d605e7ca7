#include "updater/Relaunch.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <signal.h>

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
    for (int round = 0; round < 300 && ::kill(pid_t(pid), 0) == 0; ++round)
        QThread::msleep(200);
}

} // namespace Relaunch
