#include "store/TaskListOrder.h"

#include "records/IsoDate.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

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

qint64 manualPosition(const TaskItem& task)
{
    if (task.attachments && task.attachments->position)
        return *task.attachments->position;
    return std::numeric_limits<qint64>::max();
}

QStringView createdText(const TaskItem& task)
{
    return task.created_at ? QStringView(*task.created_at) : QStringView();
}

bool keptBy(ViewState::TaskFilter filter, const TaskItem& task)
{
    switch (filter) {
    case ViewState::TaskFilter::all:
        return true;
    case ViewState::TaskFilter::active:
        return task.status != TaskStatus::completed;
    case ViewState::TaskFilter::done:
    case ViewState::TaskFilter::archived:
        return task.status == TaskStatus::completed;
    }
    return true;
}

using TaskRefs = std::vector<const TaskItem*>;

void sortTasks(TaskRefs& tasks, ViewState::TaskSort sort)
{
    using Sort = ViewState::TaskSort;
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
            return keys.find(a)->compare(*keys.find(b)) < 0;
        });
        return;
    }
    }
}

} // namespace

bool timerRuns(const TaskItem& task)
{
    return task.status == TaskStatus::inProgress && task.started_at.has_value();
}

std::optional<TaskItem> latestRunningTask(const QHash<QString, QList<TaskItem>>& tasksByProject)
{
    const TaskItem* best = nullptr;
    QDateTime bestStart;
    for (const QList<TaskItem>& tasks : tasksByProject) {
        for (const TaskItem& task : tasks) {
            if (!timerRuns(task))
                continue;
            // A start that does not parse counts as the distant past.
            const QDateTime start = isoDate(task.started_at).value_or(QDateTime());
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

QList<TaskItem> filteredSorted(const QList<TaskItem>& tasks, ViewState::TaskFilter filter,
                               ViewState::TaskSort sort)
{
    TaskRefs kept;
    kept.reserve(size_t(tasks.size()));
    for (const TaskItem& task : tasks) {
        if (keptBy(filter, task))
            kept.push_back(&task);
    }
    sortTasks(kept, sort);
    if (filter == ViewState::TaskFilter::all) {
        std::stable_partition(kept.begin(), kept.end(),
                              [](const TaskItem* task) { return task->status != TaskStatus::completed; });
    }
    QList<TaskItem> result;
    result.reserve(qsizetype(kept.size()));
    for (const TaskItem* task : kept)
        result.append(*task);
    return result;
}
