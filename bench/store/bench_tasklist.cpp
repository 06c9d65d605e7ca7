#include "store/AppStore.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// A project of `count` tasks as a reload leaves it: mixed statuses and
// priorities, most with a manual position, some with a due date.
QList<TaskItem> busyProject(int count)
{
    QRandomGenerator random(7);
    QList<TaskItem> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = QStringLiteral("task-%1").arg(i);
        task.project_id = QStringLiteral("p");
        task.title = QStringLiteral("Task %1 of the busy project").arg(random.bounded(count));
        task.status = i % 5 == 0 ? TaskStatus::completed : TaskStatus::notStarted;
        task.priority = TaskPriority(random.bounded(3));
        task.time_spent_seconds = random.bounded(36000);
        task.created_at = QStringLiteral("2026-%1-%2T09:00:00+00:00")
                              .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                              .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'));
        if (i % 3 == 0)
            task.due_date = QStringLiteral("2027-01-%1").arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'));
        if (i % 4 != 0) {
            task.attachments = TaskAttachments{};
            task.attachments->position = random.bounded(count);
        }
        tasks.append(task);
    }
    return tasks;
}

void filteredSortedTasks(benchmark::State& state)
{
    AppStore store;
    store.tasks().replaceAllTasks({{QStringLiteral("p"), busyProject(1000)}});
    store.view().setTaskFilter(ViewState::TaskFilter(state.range(0)));
    store.view().setTaskSort(ViewState::TaskSort(state.range(1)));
    state.SetLabel(QStringLiteral("%1 / %2")
                       .arg(toRaw(store.view().taskFilter()), toRaw(store.view().taskSort()))
                       .toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(store.tasks().filteredSortedTasks(QStringLiteral("p")));
}

} // namespace

// Every sort under the filter "all", and the manual order under "active".
BENCHMARK(filteredSortedTasks)
    ->ArgsProduct({{int(ViewState::TaskFilter::all)}, {0, 1, 2, 3, 4, 5}})
    ->Args({int(ViewState::TaskFilter::active), int(ViewState::TaskSort::manual)})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
