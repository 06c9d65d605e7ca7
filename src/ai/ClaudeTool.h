#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// One run of the local `claude` tool as a child process: the arguments are a
// list (no shell), the prompt goes to standard input, and standard output and
// error are read while the tool runs so that a long answer never stalls it.
// What it writes is kept up to a limit; past it the tool is stopped.
namespace ClaudeTool {

// The most output (standard output and error together) kept from one run.
constexpr qint64 defaultOutputLimit = 8 * 1024 * 1024;

struct Call
{
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    // The tool's working folder; empty keeps the application's.
    QString workingDirectory;
    QByteArray input;
    // The longest the tool may run; it is then asked to stop, and killed
    // when it does not.
    double timeLimitSeconds = 0;
    // Standard error goes into standard output.
    bool mergeChannels = false;
    // Standard output is read and thrown away.
    bool discardOutput = false;
    qint64 outputLimit = defaultOutputLimit;
};

struct Ended
{
    int exitCode = 0;
    // Killed by a signal: exitCode is then not the tool's own status.
    bool crashed = false;
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return !crashed && exitCode == 0; }
    // The status to report: the exit code, or 1 for a tool killed by a signal
    // that left no code of its own.
    qint32 status() const { return succeeded() || exitCode != 0 ? exitCode : 1; }
};

// Runs the call to its end. None when the time limit passed first. Throws
// ClaudeBridgeError::launchFailed when the tool cannot be started, and
// ClaudeBridgeError::outputTooLarge when it wrote more than the call's limit.
QCoro::Task<std::optional<Ended>> run(Call call);

// Whether the tool can be run from `path`.
bool isExecutableFile(const QString& path);

// The whole seconds of a time limit, fraction dropped, as shown in messages.
qint64 wholeSeconds(double seconds);

} // namespace ClaudeTool
