// How long the realtime feed takes to find the subscriptions that a row
// change matches, alone and among 640,000 filtered subscriptions that it does
// not match (64 sockets of 100 channels with 100 filters each, as one client
// address could hold before the subscriptions' bytes were bounded). The index
// looks up the row's values; the time must not grow with the others.
#include "core/ChangeBus.h"
#include "realtime/ChangeSubscription.h"
#include "realtime/SubscriptionIndex.h"

#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

ChangeSubscription timeEntriesOf(const QString& userId)
{
    QString error;
    return *ChangeSubscription::parse(
        QJsonObject{{QStringLiteral("event"), QStringLiteral("*")},
                    {QStringLiteral("schema"), QStringLiteral("public")},
                    {QStringLiteral("table"), QStringLiteral("time_entries")},
                    {QStringLiteral("filter"), QStringLiteral("user_id=eq.") + userId}},
        error);
}

void BM_MatchChange(benchmark::State& state)
{
    const bool crowded = state.range(0) != 0;
    ChangeBus bus;
    SubscriptionIndex index(bus);
    const QString fairUser = QStringLiteral("0d6f7c1e-5b8a-4c2e-9f3d-1a2b3c4d5e6f");
    index.add({1, QStringLiteral("realtime:public:time_entries")}, {timeEntriesOf(fairUser)});
    if (crowded) {
        QList<ChangeSubscription> others;
        for (int filter = 0; filter < 100; ++filter) {
            others.append(timeEntriesOf(
                QStringLiteral("00000000-0000-4000-8000-%1").arg(filter, 12, 10, QLatin1Char('0'))));
        }
        for (quint64 socket = 2; socket < 2 + 64; ++socket) {
            for (int channel = 0; channel < 100; ++channel) {
                index.add({socket, QStringLiteral("realtime:crowd-%1").arg(channel)}, others);
            }
        }
    }
    const QJsonObject row{{QStringLiteral("id"), QStringLiteral("e1")},
                          {QStringLiteral("user_id"), fairUser},
                          {QStringLiteral("duration_seconds"), 600}};
    for (auto _ : state) {
        int matches = 0;
        index.forEachMatch(QStringLiteral("time_entries"), QStringLiteral("INSERT"), row,
                           [&matches](const SubscriptionIndex::Channel&, std::span<const qint64> ids) {
                               matches += int(ids.size());
                           });
        if (matches != 1) {
            state.SkipWithError("the fair user's channel was not found alone");
            return;
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchChange)->Arg(0)->Arg(1)->ArgName("crowded")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
