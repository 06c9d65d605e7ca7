#pragma once

#include "records/Billing.h"
#include "records/Json.h"
#include "records/TaskItem.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The bodies of task, timer and time-entry writes. Each encodes as one JSON
// object whose keys are the field names.

// A new row of "time_entries": a stopped timer or time logged by hand.
struct TimeEntryInsert
{
    QString user_id;
    QString task_id;
    QString project_id;
    QString started_at;
    QString ended_at;
    qint64 duration_seconds = 0;
    QString logged_by_user_id;
    std::optional<QString> logged_by_email; // left out when absent

    QJsonObject toJson() const;
};

// A new row of "tasks"; absent values are left out.
struct TaskInsert
{
    QString user_id;
    QString project_id;
    QString title;
    TaskPriority priority = TaskPriority::medium;
    std::optional<QString> description;
    std::optional<double> hourly_rate;
    std::optional<double> total_price;
    std::optional<Billing> billing;
    std::optional<QString> due_date;
    // Made here, so that sending the row again cannot make a second task.
    std::optional<QString> id;

    QJsonObject toJson() const;
};

// A change of a task's texts; only the present fields are sent. The
// description and the due date may also be sent as null, which clears them.
struct TaskPatch
{
    std::optional<QString> title;
    Json::Nullable<QString> description;
    std::optional<TaskPriority> priority;
    Json::Nullable<QString> due_date;

    QJsonObject toJson() const;
};

struct TaskStatusPatch
{
    TaskStatus status = TaskStatus::notStarted;

    QJsonObject toJson() const;
};

// Replaces the whole "attachments" column.
struct TaskAttachmentsPatch
{
    TaskAttachments attachments;

    QJsonObject toJson() const;
};

struct TaskMovePatch
{
    QString project_id;

    QJsonObject toJson() const;
};

// Starts a timer: the start time and "in_progress".
struct StartTimerPatch
{
    QString started_at;

    QJsonObject toJson() const;
};

// Ends a timer: clears the start time (sent as null) and writes the new total.
struct StopTimerPatch
{
    TaskStatus status = TaskStatus::notStarted;
    qint64 time_spent_seconds = 0;

    QJsonObject toJson() const;
};

// Puts a stopped timer back with its start time and its earlier total.
struct TimerRestorePatch
{
    QString started_at;
    qint64 time_spent_seconds = 0;

    QJsonObject toJson() const;
};
