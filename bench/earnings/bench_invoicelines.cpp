/*
 * Times the steps from time entries to VAT groups for one project, each alone and then all
 * together. BusyProject makes the data and its candidates() the composer's tasks, lines() turns
 * these into invoice lines, and computeVat takes the lines. The benchmarks of a later step run the
 * earlier ones before their loop, where they are not timed; only wholeInvoice keeps the whole
 * chain inside it.
 */
#include "pricing/InvoiceLines.h"
#include "pricing/Vat.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr int entryCount = 20000;

// One project with 20,000 time entries in March spread over `taskCount`
// tasks: most priced in the project's hourly pool (with a surcharge and
// VAT), every fifth with an own billing of another kind.
struct BusyProject
{
    QHash<QString, Project> projects;
    QHash<QString, TaskItem> tasks;
    QList<TimeEntry> entries;
    Earnings::TimeWindow window{QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC),
                                QDateTime(QDate(2026, 4, 1), QTime(0, 0), Qt::UTC)};

    explicit BusyProject(int taskCount)
    {
        // The fixed seed gives the same entries on every run for a given task count. Adding or
        // reordering draws below changes the data, and timings can no longer be compared with
        // earlier ones.
        QRandomGenerator random(13);
        Project project;
        project.id = QStringLiteral("project");
        project.name = QStringLiteral("Renovation of the town hall");
        Billing pool;
        pool.unit_price = 85;
        pool.surcharge = 45;
        pool.vat_rate = 0.21;
        project.billing = pool;
        // The hash keeps a copy, so the billing has to be set before this.
        projects.insert(project.id, project);

        for (int t = 0; t < taskCount; ++t) {
            TaskItem task;
            // Padded to five digits, as in task-00007. The entries below build their task_id with
            // the same format, and must, or they would name no task in the hash.
            task.id = QStringLiteral("task-%1").arg(t, 5, 10, QLatin1Char('0'));
            task.project_id = project.id;
            task.title = QStringLiteral("Task %1 of the town hall").arg(t);
            if (t % 5 == 0) {
                Billing own;
                // Goes round the values 0 to 3 every twenty tasks: task 10 gets 2 and task 15 gets
                // 3. The VAT rate below alternates in step, so 0 and 2 always come with 0.09, 1
                // and 3 with 0.21.
                own.model = BillingModel(t / 5 % 4);
                own.unit_price = 60 + t % 40;
                own.unit_quantity = 3;
                own.amount = 750;
                own.day_rate = 480;
                own.min_charge = 100;
                own.discount = 10;
                own.discount_is_pct = true;
                own.vat_rate = t % 2 == 0 ? 0.09 : 0.21;
                task.billing = own;
            }
            tasks.insert(task.id, task);
        }
        entries.reserve(entryCount);
        for (int e = 0; e < entryCount; ++e) {
            TimeEntry entry;
            entry.id = QStringLiteral("entry-%1").arg(e);
            entry.task_id = QStringLiteral("task-%1").arg(random.bounded(taskCount), 5, 10, QLatin1Char('0'));
            entry.project_id = project.id;
            // Days 1 to 31, hours 0 to 23 and minutes 0 to 59: the latest possible end is 31 March
            // 23:59 UTC, so every entry ends inside the window.
            entry.ended_at = QStringLiteral("2026-03-%1T%2:%3:00.123456+00:00")
                                 .arg(1 + random.bounded(31), 2, 10, QLatin1Char('0'))
                                 .arg(random.bounded(24), 2, 10, QLatin1Char('0'))
                                 .arg(random.bounded(60), 2, 10, QLatin1Char('0'));
            entry.duration_seconds = 60 + random.bounded(7200);
            entries.append(entry);
        }
    }

    QList<Earnings::ComposerTask> candidates() const
    {
        return Earnings::composerTasks(entries, tasks, projects, window);
    }
};

Earnings::BuildResult lines(const QList<Earnings::ComposerTask>& candidates)
{
    // Shared by three benchmarks, so that they build their lines with the same settings.
    return Earnings::buildInvoiceLines(candidates, 75, {}, {}, {}, Earnings::LineLabels::fixedDutch(), true);
}

void composerTasks(benchmark::State& state)
{
    const BusyProject project(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(project.candidates());
}

void invoiceLines(benchmark::State& state)
{
    const QList<Earnings::ComposerTask> candidates = BusyProject(int(state.range(0))).candidates();
    for (auto _ : state)
        benchmark::DoNotOptimize(lines(candidates));
}

void vatGroups(benchmark::State& state)
{
    const QList<Earnings::BuiltLine> built = lines(BusyProject(int(state.range(0))).candidates()).lines;
    // Shows how many lines the VAT step was given, since the argument counts tasks, not lines.
    state.SetLabel(std::to_string(built.size()) + " lines");
    for (auto _ : state)
        benchmark::DoNotOptimize(Earnings::computeVat(built, std::nullopt, 21.0));
}

// From the entries to the VAT groups, as the invoice composer does it.
void wholeInvoice(benchmark::State& state)
{
    const BusyProject project(int(state.range(0)));
    for (auto _ : state) {
        const Earnings::BuildResult built = lines(project.candidates());
        benchmark::DoNotOptimize(Earnings::computeVat(built.lines, std::nullopt, 21.0));
    }
}

} // namespace

// 200 tasks with about 100 entries each, and 20,000 tasks with about one.
BENCHMARK(composerTasks)->Arg(200)->Arg(entryCount)->Unit(benchmark::kMillisecond);
BENCHMARK(invoiceLines)->Arg(200)->Arg(entryCount)->Unit(benchmark::kMillisecond);
BENCHMARK(vatGroups)->Arg(200)->Arg(entryCount)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeInvoice)->Arg(200)->Arg(entryCount)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
