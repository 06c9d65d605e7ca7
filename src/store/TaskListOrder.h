#pragma once

#include "records/TaskItem.h"
#include "store/ViewState.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The order of the task lists, as free functions over the lists.

// In progress with a start time: the task's timer runs.
bool timerRuns(const TaskItem& task);

// The task whose timer runs, of any owner; of several, the latest started (a
// start that cannot be read counts as the distant past).
std::optional<TaskItem> latestRunningTask(const QHash<QString, QList<TaskItem>>& tasksByProject);

// The tasks that `filter` keeps, in the order of `sort`; with the filter
// "all", completed tasks come last.
QList<TaskItem> filteredSorted(const QList<TaskItem>& tasks, ViewState::TaskFilter filter,
                               ViewState::TaskSort sort);
