#pragma once

#include "records/TaskItem.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The writes of a task's stored total ("time_spent_seconds"). A total is
// computed from the row as read and written only where the row still holds
// the total that was read; when another write came in between, the row is
// read again and the write tried once more. They touch nothing but the
// backend: each answers the row it wrote, or none when the task is gone or
// both tries met a changed total, and throws what the backend client throws.
class TaskTotals
{
public:
    // Adds `seconds` to the total the row holds.
    static QCoro::Task<std::optional<TaskItem>> addSeconds(QString taskId, qint64 seconds, QString token);
    // Sets the total to the sum of the durations of all the task's entries,
    // read in pages of `pageSize` rows.
    static QCoro::Task<std::optional<TaskItem>> setToSumOfEntries(QString taskId, QString token,
                                                                  qint64 pageSize);
};
