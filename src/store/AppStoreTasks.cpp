// Task lists: the running task, selection, filter, sort and neighbours, and
// how rows re-enter the lists.
#include "records/IsoDate.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "text/Loc.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Both conditions count: a row in progress without a start time is not running, so runningTask
// passes over it.
bool isRunning(const TaskItem& task)
{
    return task.status == TaskStatus::inProgress && task.started_at.has_value();
}

// A lower rank sorts nearer the top. A value outside the enum ranks 1, the same as medium.
int priorityRank(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::high:
        return 0;
    case TaskPriority::medium:
        return 1;
    case TaskPriority::low:
        return 2;
    }
    return 1;
}

// A task without a stored position gets the largest qint64, which puts it behind tasks that were
// placed by hand.
qint64 manualPosition(const TaskItem& task)
{
    if (task.attachments && task.attachments->position)
        return *task.attachments->position;
    return std::numeric_limits<qint64>::max();
}

// The view points into the task's own string, so it must not outlive the task. A missing date
// gives a null view, which compares below any non-empty text and therefore lands last in the
// newest-first orders.
QStringView createdText(const TaskItem& task)
{
    return task.created_at ? QStringView(*task.created_at) : QStringView();
}

// The done and archived filters keep the same tasks, the completed ones; they differ only in their
// label.
bool keptBy(AppStore::TaskFilter filter, const TaskItem& task)
{
    switch (filter) {
    case AppStore::TaskFilter::all:
        return true;
    case AppStore::TaskFilter::active:
        return task.status != TaskStatus::completed;
    case AppStore::TaskFilter::done:
    case AppStore::TaskFilter::archived:
        return task.status == TaskStatus::completed;
    }
    return true;
}

using TaskRefs = std::vector<const TaskItem*>;

// Reorders pointers instead of whole tasks, so the tasks behind them must stay in place until the
// caller has copied them. The sorts are stable: tasks that compare equal keep the order they came
// in.
void sortTasks(TaskRefs& tasks, AppStore::TaskSort sort)
{
    using Sort = AppStore::TaskSort;
    const auto by = [&](auto before) {
        std::stable_sort(tasks.begin(), tasks.end(),
                         [&](const TaskItem* a, const TaskItem* b) { return before(*a, *b); });
    };
    switch (sort) {
    case Sort::manual:
        by([](const TaskItem& a, const TaskItem& b) {
            const qint64 pa = manualPosition(a);
            const qint64 pb = manualPosition(b);
            if (pa != pb)
                return pa < pb;
            // Tasks without a position tie at the maximum, so this is what orders them among
            // themselves: newest first, compared as text.
            return createdText(a) > createdText(b);
        });
        return;
    case Sort::createdDesc:
        by([](const TaskItem& a, const TaskItem& b) { return createdText(a) > createdText(b); });
        return;
    case Sort::priorityDesc:
        by([](const TaskItem& a, const TaskItem& b) {
            return priorityRank(a.priority) < priorityRank(b.priority);
        });
        return;
    case Sort::dueAsc: {
        // As text, "9999" comes after a date such as "2031-05-02", so undated tasks end up behind
        // the dated ones.
        static const QString undated = QStringLiteral("9999");
        by([](const TaskItem& a, const TaskItem& b) {
            return a.due_date.value_or(undated) < b.due_date.value_or(undated);
        });
        return;
    }
    case Sort::trackedDesc:
        by([](const TaskItem& a, const TaskItem& b) { return a.time_spent_seconds > b.time_spent_seconds; });
        return;
    case Sort::alpha: {
        const QLocale locale = QLocale::system();
        if (locale.language() == QLocale::C) {
            // The C locale's collator orders by code point and ignores the case setting.
            QHash<const TaskItem*, QString> folded;
            // Titles are folded once here rather than in each comparison. Every pointer being
            // sorted has an entry, so the lookups in the comparator cannot miss.
            for (const TaskItem* task : tasks)
                folded.insert(task, task->title.toCaseFolded());
            std::stable_sort(tasks.begin(), tasks.end(), [&](const TaskItem* a, const TaskItem* b) {
                return *folded.find(a) < *folded.find(b);
            });
            return;
        }
        // One collation key per title, so the sort compares bytes.
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QHash<const TaskItem*, QCollatorSortKey> keys;
        keys.reserve(qsizetype(tasks.size()));
        for (const TaskItem* task : tasks)
            keys.insert(task, collator.sortKey(task->title));
        std::stable_sort(tasks.begin(), tasks.end(), [&](const TaskItem* a, const TaskItem* b) {
            // QCollatorSortKey has no public default constructor, so the keys are read through
            // find; value() or operator[] would not compile.
            return keys.find(a)->compare(*keys.find(b)) < 0;
        });
        return;
    }
    }
}

} // namespace

QString AppStore::label(TaskFilter filter)
{
    switch (filter) {
    case TaskFilter::all:
        return Loc::shared().t(QStringLiteral("filter.all"));
    case TaskFilter::active:
        return Loc::shared().t(QStringLiteral("filter.active"));
    case TaskFilter::done:
        return Loc::shared().t(QStringLiteral("filter.done"));
    case TaskFilter::archived:
        return Loc::shared().t(QStringLiteral("filter.archived"));
    }
    // Reached only by a value outside the enum, which gets an empty label.
    return QString();
}

QString AppStore::label(TaskSort sort)
{
    switch (sort) {
    case TaskSort::manual:
        return Loc::shared().t(QStringLiteral("sort.manual"));
    case TaskSort::createdDesc:
        return Loc::shared().t(QStringLiteral("sort.newest"));
    case TaskSort::priorityDesc:
        return Loc::shared().t(QStringLiteral("sort.priority"));
    case TaskSort::dueAsc:
        return Loc::shared().t(QStringLiteral("sort.due"));
    case TaskSort::trackedDesc:
        return Loc::shared().t(QStringLiteral("sort.tracked"));
    case TaskSort::alpha:
        return Loc::shared().t(QStringLiteral("sort.alpha"));
    }
    return QString();
}

// The Z is literal text, so the conversion to UTC has to come first. Fractions of a second are
// dropped: 10:15:30.750 at +02:00 becomes 08:15:30Z.
QString AppStore::timestampText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// Looks through the lists of every loaded project and returns a copy, so the result stays valid
// when the lists change later.
std::optional<TaskItem> AppStore::runningTask() const
{
    const TaskItem* best = nullptr;
    QDateTime bestStart;
    for (const QList<TaskItem>& tasks : tasksByProject()) {
        for (const TaskItem& task : tasks) {
            if (!isRunning(task))
                continue;
            // A start that does not parse counts as the distant past.
            const QDateTime start = isoDate(task.started_at).value_or(QDateTime());
            // The first running task is taken whatever its start. After that only a valid start
            // wins, and only over an invalid or earlier one: with an unreadable start, then 09:00,
            // then 08:00, the 09:00 task is returned.
            if (!best || (start.isValid() && (!bestStart.isValid() || start > bestStart))) {
                best = &task;
                bestStart = start;
            }
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

void AppStore::rebindTimer()
{
    // With nothing running, bind receives an empty optional. The timer store may be absent, hence
    // the check.
    if (timerStore)
        timerStore->bind(runningTask());
}

void AppStore::toggleSelection(const QString& taskId)
{
    selectedTaskIds.modify([&](QSet<QString>& ids) {
        // remove() returns true when the id was present, so a single call both clears a selected
        // task and tells when to add an unselected one.
        if (!ids.remove(taskId))
            ids.insert(taskId);
    });
}

// Filters and sorts pointers into the stored list and copies the tasks only at the end. An unknown
// project gives an empty list.
QList<TaskItem> AppStore::filteredSortedTasks(const QString& projectId) const
{
    const auto found = tasksByProject().constFind(projectId);
    if (found == tasksByProject().cend())
        return {};
    const TaskFilter filter = taskFilter();
    TaskRefs tasks;
    tasks.reserve(size_t(found->size()));
    for (const TaskItem& task : *found) {
        if (keptBy(filter, task))
            tasks.push_back(&task);
    }
    sortTasks(tasks, taskSort());
    if (filter == TaskFilter::all) {
        // Runs after the sort and is stable, so each group keeps its sorted order. Sorted as A
        // (completed), B, C (completed), D, the list becomes B, D, A, C.
        std::stable_partition(tasks.begin(), tasks.end(),
                              [](const TaskItem* task) { return task->status != TaskStatus::completed; });
    }
    QList<TaskItem> result;
    result.reserve(qsizetype(tasks.size()));
    for (const TaskItem* task : tasks)
        result.append(*task);
    return result;
}

// Follows the order filteredSortedTasks gives, so the neighbour depends on the current filter and
// sort. Completed tasks are skipped, which leaves no neighbour at all under the done and archived
// filters.
std::optional<TaskItem> AppStore::neighborTask(const TaskItem& task, int direction) const
{
    QList<TaskItem> open = filteredSortedTasks(task.project_id);
    open.removeIf([](const TaskItem& candidate) { return candidate.status == TaskStatus::completed; });
    if (open.isEmpty())
        return std::nullopt;
    const auto found = std::find_if(open.cbegin(), open.cend(),
                                    [&](const TaskItem& candidate) { return candidate.id == task.id; });
    // The given task may be completed or filtered out, and then the first open task stands in for
    // its neighbour.
    if (found == open.cend())
        return open.first();
    const qsizetype count = open.size();
    const qsizetype index = found - open.cbegin();
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder. With 3 tasks, index 0 and direction -1: -1 % 3 is -1, plus 3 is 2, the last task.
    // A lone task is its own neighbour.
    return open.at(((index + direction) % count + count) % count);
}

void AppStore::replaceTask(const TaskItem& task)
{
    tasksByProject.modify([&](QHash<QString, QList<TaskItem>>& lists) {
        // operator[] creates the list when the project has none yet, so the row is kept even then.
        // A known id is replaced in place, a new one goes to the front.
        QList<TaskItem>& tasks = lists[task.project_id];
        const auto found = std::find_if(tasks.begin(), tasks.end(),
                                        [&](const TaskItem& candidate) { return candidate.id == task.id; });
        if (found != tasks.end())
            *found = task;
        else
            tasks.prepend(task);
    });
}

void AppStore::removeTaskLocally(const QString& projectId, const QString& taskId)
{
    tasksByProject.modify([&](QHash<QString, QList<TaskItem>>& lists) {
        // find() leaves an unknown project alone, where operator[] would add an empty list for it.
        const auto found = lists.find(projectId);
        if (found != lists.end())
            found->removeIf([&](const TaskItem& task) { return task.id == taskId; });
    });
}
