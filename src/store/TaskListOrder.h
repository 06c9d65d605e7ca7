#pragma once

#include "records/TaskItem.h"
#include "store/ViewState.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The order of the task lists, as free functions over the lists.

// In progress with a start time: the task's timer runs.
bool timerRuns(const TaskItem& task);

// Who runs the task's timer: the runner the backend recorded, else (a row of
// an earlier release) the task's user.
QString timerRunner(const TaskItem& task);

// The task is in progress for `userId`: its timer (or an in-progress mark
// without a start) is theirs. Without a user id, any task in progress.
bool inProgressFor(const TaskItem& task, const std::optional<QString>& userId);

// The task whose timer runs for `userId` (any runner's without one); of
// several, the latest started (a start that cannot be read counts as the
// distant past).
std::optional<TaskItem> latestRunningTask(const QHash<QString, QList<TaskItem>>& tasksByProject,
                                          const std::optional<QString>& userId = std::nullopt);

// The order of a project's task list under a filter and a sort: the tasks
// that the filter keeps, by their keys; with the filter "all", completed tasks
// come last; tasks that the sort holds equal keep the order of the project's
// list. A key is made once per task, so sorting compares keys only.
class TaskOrder
{
public:
    struct Key
    {
        int group = 0;     // completed tasks last, under the filter "all"
        qint64 number = 0; // ascending
        QString text;      // ascending or descending, as the sort says
        std::optional<QCollatorSortKey> collated;
        qsizetype place = 0; // in the project's list
    };

    TaskOrder(ViewState::TaskFilter filter, ViewState::TaskSort sort);

    bool keeps(const TaskItem& task) const;
    // The key of `task`, which stands at `place` in its project's list.
    Key key(const TaskItem& task, qsizetype place) const;
    bool before(const Key& a, const Key& b) const;
    // The places of the kept tasks of `tasks`, in order, with their keys when asked.
    QList<qsizetype> arrange(const QList<TaskItem>& tasks, QList<Key>* keys = nullptr) const;

private:
    ViewState::TaskFilter m_filter;
    ViewState::TaskSort m_sort;
    bool m_textDescending = false;
    bool m_numberDescending = false;
    std::optional<QCollator> m_collator; // for titles in a locale other than C
};

// The tasks that `filter` keeps, in the order of `sort`; with the filter
// "all", completed tasks come last.
QList<TaskItem> filteredSorted(const QList<TaskItem>& tasks, ViewState::TaskFilter filter,
                               ViewState::TaskSort sort);
