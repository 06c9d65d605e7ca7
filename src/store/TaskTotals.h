#pragma once

#include "records/TaskItem.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The writes of a task's stored total ("time_spent_seconds"). They touch
// nothing but the backend: each answers the row it wrote, or none when no row
// was written, and throws what the backend client throws.
class TaskTotals
{
public:
    // Adds `seconds` to the total the row holds now (`fallback` plus `seconds`
    // when the row cannot be found, which then matches nothing).
    static QCoro::Task<std::optional<TaskItem>> addSeconds(QString taskId, qint64 fallback, qint64 seconds,
                                                           QString token);
    // Sets the total to the sum of the durations of all the task's entries,
    // read in pages of `pageSize` rows.
    static QCoro::Task<std::optional<TaskItem>> setToSumOfEntries(QString taskId, QString token,
                                                                  qint64 pageSize);
};
