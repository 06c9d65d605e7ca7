#include "earnings/EarningsFigures.h"
#include "earnings/EarningsTotals.h"
#include "records/Clock.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// 200 projects with 25 tasks each and 20,000 time entries over the last
// half year: most projects hourly, every fourth with a fixed project price,
// every seventh task with its own fixed price; a third of the entries billed,
// the rest waiting for an invoice.
struct BusyAccount
{
    EarningsFigures::Inputs inputs;
    QDateTime now{QDate(2026, 12, 13), QTime(12, 0), Qt::UTC};

    BusyAccount()
    {
        QRandomGenerator random(16);
        Profile profile;
        profile.currency = QStringLiteral("EUR");
        profile.default_hourly_rate = 70;
        inputs.profile = profile;
        QStringList taskIds;
        for (int p = 0; p < 200; ++p) {
            Project project;
            project.id = QStringLiteral("project-%1").arg(p);
            project.name = QStringLiteral("Project %1").arg(p);
            if (p % 4 == 0) {
                Billing price;
                price.model = BillingModel::fixed;
                price.amount = 2500 + p;
                price.surcharge = 40;
                project.billing = price;
            } else {
                project.hourly_rate = 60 + p % 30;
            }
            QList<TaskItem> tasks;
            for (int t = 0; t < 25; ++t) {
                TaskItem task;
                task.id = QStringLiteral("task-%1-%2").arg(p).arg(t);
                task.project_id = project.id;
                task.title = QStringLiteral("Task %1").arg(t);
                task.status = t % 3 == 0 ? TaskStatus::inProgress : TaskStatus::completed;
                task.time_spent_seconds = 3600 * (1 + t % 5);
                if (t % 7 == 0) {
                    Billing own;
                    own.model = BillingModel::fixed;
                    own.amount = 400;
                    task.billing = own;
                }
                tasks.append(task);
                taskIds.append(task.id);
            }
            inputs.projects.append(project);
            inputs.tasksByProject.insert(project.id, tasks);
        }
        inputs.unbilledEntries = QList<TimeEntry>();
        for (int e = 0; e < 20000; ++e) {
            TimeEntry entry;
            entry.id = QStringLiteral("entry-%1").arg(e);
            entry.task_id = taskIds[int(random.bounded(taskIds.size()))];
            entry.ended_at = now.addSecs(-qint64(random.bounded(180 * 86400))).toString(Qt::ISODate);
            entry.duration_seconds = 300 + random.bounded(7200);
            if (e % 3 == 0)
                inputs.billedEntryIds.insert(entry.id);
            else
                inputs.unbilledEntries->append(entry);
            inputs.entriesByTask[entry.task_id].append(entry);
        }
    }
};

void computeFigures(benchmark::State& state)
{
    static const BusyAccount account;
    Clock::setSource([] { return account.now; });
    const int rangeDays = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            EarningsFigures::compute(account.inputs, rangeDays, QStringLiteral("extras")));
    Clock::setSource({});
}

// Everything the screen works out when it is drawn: the rows, their sums and
// what is left to bill.
void screenFigures(benchmark::State& state)
{
    static const BusyAccount account;
    Clock::setSource([] { return account.now; });
    const int rangeDays = int(state.range(0));
    for (auto _ : state) {
        const auto rows = EarningsFigures::compute(account.inputs, rangeDays, QStringLiteral("extras"));
        benchmark::DoNotOptimize(EarningsTotals::sum(rows));
        benchmark::DoNotOptimize(EarningsTotals::toBill(account.inputs));
    }
    Clock::setSource({});
}

// The composer's figure of all unbilled time on its own (13,333 entries).
void toBill(benchmark::State& state)
{
    static const BusyAccount account;
    for (auto _ : state)
        benchmark::DoNotOptimize(EarningsTotals::toBill(account.inputs));
}

} // namespace

// All time, then the last 30 days.
BENCHMARK(toBill)->Unit(benchmark::kMillisecond);
BENCHMARK(computeFigures)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(screenFigures)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
