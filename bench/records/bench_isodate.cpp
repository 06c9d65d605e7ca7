#include "records/IsoDate.h"

#include <benchmark/benchmark.h>

namespace {

void parseTimestamp(benchmark::State& state, const char* text)
{
    const std::optional<QString> timestamp = QString::fromLatin1(text);
    for (auto _ : state) {
        std::optional<QDateTime> moment = isoDate(timestamp);
        benchmark::DoNotOptimize(moment);
    }
}

} // namespace

BENCHMARK_CAPTURE(parseTimestamp, backendMicroseconds, "2026-12-13T06:49:19.123456+00:00");
BENCHMARK_CAPTURE(parseTimestamp, millisecondsZ, "2026-12-13T06:49:19.123Z");
BENCHMARK_CAPTURE(parseTimestamp, refused, "2026-12-13T06:49:19");

BENCHMARK_MAIN();
