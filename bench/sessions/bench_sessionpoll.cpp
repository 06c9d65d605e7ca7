#include "sessions/SessionFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// A poll of the session logs walks every recent log; a large log that did
// not change must cost no read, and one that grew only its new bytes. The log
// is VORNELO_BENCH_SESSION_LOG_MB megabytes (16 unless set; 200 for the
// figure that matters, which the quick run under CTest leaves out).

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

} // namespace

BENCHMARK(firstRead)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(pollUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(pollAfterGrowth)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
