#include "ai/ClaudeTool.h"

#include "ai/ClaudeBridgeError.h"
#include "waits/SignalWait.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

namespace ClaudeTool {

namespace {

// How long a tool asked to stop may take before it is killed.
constexpr std::chrono::seconds stopGrace(3);

std::chrono::milliseconds milliseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::chrono::milliseconds(0);
    const double capped = std::min(seconds * 1000.0, double(std::numeric_limits<int>::max()));
    return std::chrono::milliseconds(qint64(std::ceil(capped)));
}

// Whether the process got past its start; false with the reason when not.
QCoro::Task<bool> started(QProcess* process)
{
    SignalWait changed(process, &QProcess::stateChanged);
    while (process->state() == QProcess::Starting)
        co_await changed.next();
    co_return !(process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart);
}

// Waits for the end of the process, at most `limit`; false when it still runs.
QCoro::Task<bool> ended(QProcess* process, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    SignalWait finished(process, &QProcess::finished);
    while (process->state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            co_return false;
        co_await finished.next(deadline);
    }
    co_return true;
}

// What the tool wrote so far; past the limit the tool is killed and the
// rest is not kept.
struct Gathered
{
    QByteArray standardOutput;
    QByteArray standardError;
    bool overflowed = false;
};

void gather(QProcess* process, Gathered& gathered, qint64 limit)
{
    if (gathered.overflowed)
        return;
    gathered.standardOutput += process->readAllStandardOutput();
    gathered.standardError += process->readAllStandardError();
    if (gathered.standardOutput.size() + gathered.standardError.size() > limit) {
        gathered.overflowed = true;
        gathered.standardOutput.clear();
        gathered.standardError.clear();
        process->kill();
    }
}

} // namespace

QCoro::Task<std::optional<Ended>> run(Call call)
{
    const std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    process->setProgram(call.program);
    process->setArguments(call.arguments);
    process->setProcessEnvironment(call.environment);
    if (!call.workingDirectory.isEmpty())
        process->setWorkingDirectory(call.workingDirectory);
    if (call.mergeChannels)
        process->setProcessChannelMode(QProcess::MergedChannels);
    if (call.discardOutput)
        process->setStandardOutputFile(QProcess::nullDevice());

    const auto gathered = std::make_shared<Gathered>();
    const auto keep = [process = process.get(), gathered, limit = call.outputLimit] {
        gather(process, *gathered, limit);
    };
    QObject::connect(process.get(), &QProcess::readyReadStandardOutput, process.get(), keep);
    QObject::connect(process.get(), &QProcess::readyReadStandardError, process.get(), keep);

    const QDeadlineTimer deadline(milliseconds(call.timeLimitSeconds));
    process->start();
    if (!co_await started(process.get()))
        throw ClaudeBridgeError::launchFailed(process->errorString());

    // A tool that quits before reading its input must not take us down:
    // QProcess writes without raising SIGPIPE and drops what cannot be written.
    process->write(call.input);
    process->closeWriteChannel();

    const bool endedInTime =
        co_await ended(process.get(), std::chrono::milliseconds(deadline.remainingTime()));
    gather(process.get(), *gathered, call.outputLimit);
    if (gathered->overflowed) {
        co_await ended(process.get(), stopGrace);
        throw ClaudeBridgeError::outputTooLarge(call.outputLimit);
    }
    if (!endedInTime) {
        process->terminate();
        if (!co_await ended(process.get(), stopGrace)) {
            process->kill();
            co_await ended(process.get(), stopGrace);
        }
        co_return std::nullopt;
    }

    Ended result;
    result.crashed = process->exitStatus() == QProcess::CrashExit;
    result.exitCode = process->exitCode();
    result.standardOutput = std::move(gathered->standardOutput);
    result.standardError = std::move(gathered->standardError);
    co_return result;
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo file(path);
    return !path.isEmpty() && file.isFile() && file.isExecutable();
}

qint64 wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    return qint64(std::trunc(seconds));
}

} // namespace ClaudeTool
