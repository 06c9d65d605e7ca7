// The task board over a 1,000-task project: building the shown list (model,
// layout and the first picture of the visible rows), switching the sort, and
// one task's change reaching the screen, with the rows it repaints.
#include "accounts/AuthStore.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "tasks/TaskListModel.h"
#include "tasks/views/ProjectColumn.h"
#include "tasks/views/TaskListView.h"
#include "tasks/views/TaskRowDelegate.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QScrollArea>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QString projectId = QStringLiteral("p");

// Paints rows as the board does and counts them.
class CountingDelegate : public TaskRowDelegate
{
public:
    using TaskRowDelegate::TaskRowDelegate;
    mutable int painted = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++painted;
        TaskRowDelegate::paint(painter, option, index);
    }
};

// A project of `count` tasks as a reload leaves it: mixed statuses,
// priorities and categories, manual positions, due dates, some own prices
// and tracked time.
QList<TaskItem> busyProject(int count)
{
    QRandomGenerator random(11);
    QList<TaskItem> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = QStringLiteral("task-%1").arg(i);
        task.user_id = QStringLiteral("me");
        task.project_id = projectId;
        task.title = QStringLiteral("Task %1 of the busy project").arg(random.bounded(count));
        task.status = i % 5 == 0 ? TaskStatus::completed : TaskStatus::notStarted;
        task.priority = TaskPriority(random.bounded(3));
        task.time_spent_seconds = random.bounded(36000);
        task.created_at = QStringLiteral("2026-%1-%2T09:00:00+00:00")
                              .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                              .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'));
        task.attachments = TaskAttachments{};
        task.attachments->position = i;
        if (i % 3 == 0)
            task.due_date = QStringLiteral("2027-01-%1").arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'));
        if (i % 7 == 0)
            task.attachments->category = TaskCategory::internalWork;
        if (i % 9 == 0) {
            task.billing = Billing{};
            task.billing->model = BillingModel::fixed;
            task.billing->amount = 400;
        }
        tasks.append(task);
    }
    return tasks;
}

// The board of one 1,000-task project in a window of a usual size.
struct Board
{
    AppStore store;
    AuthStore auth;
    TimerStore timer;
    ProjectColumn column{store, auth, timer};
    CountingDelegate* delegate = nullptr;

    Board()
    {
        Profile profile;
        profile.id = QStringLiteral("me");
        profile.currency = QStringLiteral("EUR");
        profile.default_hourly_rate = 80;
        store.setProfile(profile);
        Project project;
        project.id = projectId;
        project.name = QStringLiteral("Busy");
        project.hourly_rate = 95;
        store.account().replaceProjects({project});
        store.tasks().replaceAllTasks({{projectId, busyProject(1000)}});
        delegate = new CountingDelegate(column.list());
        column.list()->setItemDelegate(delegate);
        column.resize(1000, 800);
        column.show();
        settle();
    }

    // Lets the layouts run and paints what changed, as the event loop would.
    void settle()
    {
        QCoreApplication::processEvents();
        column.scrollArea()->viewport()->repaint();
    }
};

// Made on first use and gone before the application object.
std::unique_ptr<Board> shared;

Board& board()
{
    if (!shared)
        shared = std::make_unique<Board>();
    return *shared;
}

void buildList(benchmark::State& state)
{
    Board& b = board();
    Project project = b.store.account().projects().first();
    for (auto _ : state) {
        state.PauseTiming();
        Project other = project;
        other.id = QStringLiteral("empty");
        b.column.setProject(other);
        b.settle();
        state.ResumeTiming();
        b.column.setProject(project);
        b.settle();
    }
    state.counters["rows"] = b.column.list()->taskModel()->rowCount();
    state.SetLabel("aim: under 10 ms");
}

void resortList(benchmark::State& state)
{
    Board& b = board();
    b.column.setProject(b.store.account().projects().first());
    bool alpha = false;
    for (auto _ : state) {
        alpha = !alpha;
        b.store.view().setTaskSort(alpha ? ViewState::TaskSort::alpha : ViewState::TaskSort::priorityDesc);
        b.settle();
    }
    b.store.view().setTaskSort(ViewState::TaskSort::manual);
    state.SetLabel("aim: under 5 ms");
}

void oneTaskChange(benchmark::State& state)
{
    Board& b = board();
    b.column.setProject(b.store.account().projects().first());
    b.settle();
    TaskItem task = b.store.tasks().tasksByProject().value(projectId).at(3);
    qint64 changes = 0;
    b.delegate->painted = 0;
    for (auto _ : state) {
        task.time_spent_seconds += 60;
        b.store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(task));
        QCoreApplication::processEvents();
        ++changes;
    }
    state.counters["rows_repainted_per_change"] = double(b.delegate->painted) / double(changes);
    state.SetLabel("aim: under 1 ms");
}

} // namespace

BENCHMARK(buildList)->Unit(benchmark::kMillisecond);
BENCHMARK(resortList)->Unit(benchmark::kMillisecond);
BENCHMARK(oneTaskChange)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
