#include "sessions/SessionFiles.h"
#include "sessions/SessionLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A poll of the session logs walks every recent log; a large log that did
// not change must cost no read, and one that grew only its new bytes. The log
// is VORNELO_BENCH_SESSION_LOG_MB megabytes (16 unless set; 200 for the
// figure that matters, which the quick run under CTest leaves out).
//
// Reading a log takes memory by what the bursts need, not by the file: the
// peak of a first read, measured in a child process, stays within a bound
// for a log of many lines and for a log of one line as large as the log.

namespace {

const QDateTime& cutoff()
{
    static const QDateTime moment = QDateTime::currentDateTimeUtc().addDays(-60);
    return moment;
}

QByteArray lineAt(qint64 second)
{
    const QString stamp =
        QDateTime::fromSecsSinceEpoch(1'765'000'000 + second, Qt::UTC).toString(Qt::ISODateWithMs);
    const bool prompt = second % 10 == 0;
    return QByteArray(R"({"type":")") + (prompt ? "user" : "assistant") +
           R"(","cwd":"/work/shop","timestamp":")" + stamp.toLatin1() +
           R"(","message":{"content":"a line of the conversation that is about as long as a real one, with some )"
           R"(words to parse and a number 1234567890 and more words"}})" +
           "\n";
}

struct BigLog
{
    QTemporaryDir home;
    QString projects = home.filePath(QStringLiteral("projects"));
    QString path = projects + QStringLiteral("/-work-shop/big.jsonl");
    qint64 seconds = 0;

    BigLog()
    {
        const qint64 megabytes = qEnvironmentVariableIntValue("VORNELO_BENCH_SESSION_LOG_MB") > 0
                                     ? qEnvironmentVariableIntValue("VORNELO_BENCH_SESSION_LOG_MB")
                                     : 16;
        QDir().mkpath(projects + QStringLiteral("/-work-shop"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the log");
        QByteArray chunk;
        while (file.size() + chunk.size() < megabytes * 1024 * 1024) {
            chunk += lineAt(seconds++);
            if (chunk.size() > (1 << 20)) {
                file.write(chunk);
                chunk.clear();
            }
        }
        file.write(chunk);
    }

    void append()
    {
        QFile file(path);
        if (!file.open(QIODevice::Append))
            qFatal("cannot grow the log");
        file.write(lineAt(seconds++));
    }
};

BigLog& bigLog()
{
    static BigLog log;
    return log;
}

void firstRead(benchmark::State& state)
{
    BigLog& log = bigLog();
    SessionFiles::enumerateSessions(log.projects, 900, cutoff());
    for (auto _ : state) {
        // A log of another path is read whole.
        const QString copy =
            log.projects + QStringLiteral("/-work-shop/copy%1.jsonl").arg(state.iterations());
        QFile::copy(log.path, copy);
        const qint64 before = SessionFiles::bytesRead();
        benchmark::DoNotOptimize(SessionFiles::enumerateSessions(log.projects, 900, cutoff()));
        state.counters["bytesRead"] = double(SessionFiles::bytesRead() - before);
        QFile::remove(copy);
    }
}

// A log whose times go back and forth (every other line an hour earlier)
// costs what one in order does: 200,000 lines read once.
void firstReadBackAndForth(benchmark::State& state)
{
    QByteArray log;
    for (qint64 line = 0; line < 200'000; ++line)
        log += lineAt(line % 2 == 0 ? line : line - 3600);
    for (auto _ : state) {
        SessionLogState reading;
        reading.feed(log);
        benchmark::DoNotOptimize(reading.session(QStringLiteral("back-and-forth"), 900));
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(200'000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void pollUnchanged(benchmark::State& state)
{
    BigLog& log = bigLog();
    SessionFiles::enumerateSessions(log.projects, 900, cutoff());
    const qint64 before = SessionFiles::bytesRead();
    for (auto _ : state)
        benchmark::DoNotOptimize(SessionFiles::enumerateSessions(log.projects, 900, cutoff()));
    state.counters["bytesReadPerPoll"] =
        benchmark::Counter(double(SessionFiles::bytesRead() - before), benchmark::Counter::kAvgIterations);
}

void pollAfterGrowth(benchmark::State& state)
{
    BigLog& log = bigLog();
    SessionFiles::enumerateSessions(log.projects, 900, cutoff());
    const qint64 before = SessionFiles::bytesRead();
    for (auto _ : state) {
        state.PauseTiming();
        log.append();
        state.ResumeTiming();
        benchmark::DoNotOptimize(SessionFiles::enumerateSessions(log.projects, 900, cutoff()));
    }
    state.counters["bytesReadPerPoll"] =
        benchmark::Counter(double(SessionFiles::bytesRead() - before), benchmark::Counter::kAvgIterations);
}

// The peak resident memory of a child process that reads the log whole,
// above that of a child that reads nothing; negative when the read failed.
double peakOfReading(const QString& path)
{
    const auto peakOf = [](bool read, const QString& log) {
        const pid_t child = fork();
        if (child == 0)
            _exit(!read || SessionLog::parse(log, QStringLiteral("big"), 900) ? 0 : 1);
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return -1.0;
        return double(usage.ru_maxrss) * 1024;
    };
    const double idle = peakOf(false, path);
    const double reading = peakOf(true, path);
    return idle < 0 || reading < 0 ? -1.0 : reading - idle;
}

void readingPeak(benchmark::State& state, const QString& path, double bound)
{
    double peak = 0;
    for (auto _ : state)
        peak = peakOfReading(path);
    if (peak < 0) {
        state.SkipWithError("the log could not be read");
        return;
    }
    state.counters["fileMB"] = double(QFileInfo(path).size()) / (1 << 20);
    state.counters["peakMB"] = peak / (1 << 20);
    if (peak > bound)
        state.SkipWithError("reading the log took more memory than its bound");
}

// Many ordinary lines: what is kept grows with the lines' timestamps and the
// prompts' texts that can title a burst, far below the file.
void peakOfManyLines(benchmark::State& state)
{
    const BigLog& log = bigLog();
    readingPeak(state, log.path, 0.25 * double(QFileInfo(log.path).size()) + 16.0 * (1 << 20));
}

// One line as large as the log: never held whole.
void peakOfOneLongLine(benchmark::State& state)
{
    static const QString path = [] {
        const BigLog& log = bigLog();
        // Beside the projects folder, so that the polls never meet it.
        const QString made = log.home.filePath(QStringLiteral("one-line.jsonl"));
        QFile file(made);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the log");
        file.write(lineAt(0));
        file.write(R"({"type":"assistant","cwd":"/work/shop","text":")");
        const QByteArray block(1 << 20, 'x');
        for (qint64 written = 0; written < QFileInfo(log.path).size(); written += block.size())
            file.write(block);
        file.write("\"}\n");
        file.write(lineAt(1));
        return made;
    }();
    readingPeak(state, path, 4.0 * SessionLogState::maxLineBytes + 16.0 * (1 << 20));
}

} // namespace

BENCHMARK(peakOfManyLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(peakOfOneLongLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(firstRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(firstReadBackAndForth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(pollUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(pollAfterGrowth)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
