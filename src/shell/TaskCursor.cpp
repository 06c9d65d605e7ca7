#include "shell/TaskCursor.h"

#include <algorithm>

namespace TaskCursor {

std::optional<QString> moved(const std::optional<QString>& cursor, const QStringList& shownIds, int step)
{
    if (shownIds.isEmpty())
        return std::nullopt;
    const qsizetype at = cursor ? shownIds.indexOf(*cursor) : -1;
    if (at < 0)
        return shownIds.first();
    return shownIds.at(std::clamp<qsizetype>(at + step, 0, shownIds.size() - 1));
}

std::optional<TaskItem> taskUnder(const std::optional<QString>& cursor, const QList<TaskItem>& shown)
{
    if (!cursor)
        return std::nullopt;
    for (const TaskItem& task : shown) {
        if (task.id == *cursor)
            return task;
    }
    return std::nullopt;
}

TimerKey timerKey(const TaskItem& task)
{
    if (task.status == TaskStatus::completed)
        return TimerKey::nothing;
    if (task.status == TaskStatus::inProgress && task.started_at)
        return TimerKey::stop;
    return TimerKey::start;
}

} // namespace TaskCursor
