#pragma once

#include "records/TaskItem.h"

#include <QList>
#include <QString>

#include <optional>

// The keyboard cursor over the selected project's task list, as the list
// shows it under the current filter and sort. The cursor is the id of a
// task; it has no mark of its own in the list.
namespace TaskCursor {

// The cursor after an arrow key (`step` -1 up, +1 down, 0 to re-check) over
// `shownIds`: one place further, stopping at either end; the first task
// when the cursor is not in the list; none when the list is empty.
std::optional<QString> moved(const std::optional<QString>& cursor, const QStringList& shownIds, int step);

// The task under the cursor among the shown tasks; none when the cursor is
// none or its task is no longer shown, so that Return, Space and Delete never
// act on a task the user cannot see.
std::optional<TaskItem> taskUnder(const std::optional<QString>& cursor, const QList<TaskItem>& shown);

enum class TimerKey { nothing, stop, start };

// What Space does to `task`: nothing when it is completed, stop when it runs
// (in progress with a start time), else start it.
TimerKey timerKey(const TaskItem& task);

} // namespace TaskCursor
