#pragma once

#include "records/Billing.h"
#include "records/Hashing.h"
#include "records/Json.h"
#include "records/RawEnum.h"
#include "records/SharedOptional.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

enum class TaskStatus { notStarted, inProgress, completed };

template <>
struct RawValues<TaskStatus>
{
    static constexpr std::array table{std::pair{TaskStatus::notStarted, "not_started"},
                                      std::pair{TaskStatus::inProgress, "in_progress"},
                                      std::pair{TaskStatus::completed, "completed"}};
};

enum class TaskPriority { low, medium, high };

template <>
struct RawValues<TaskPriority>
{
    static constexpr std::array table{std::pair{TaskPriority::low, "low"},
                                      std::pair{TaskPriority::medium, "medium"},
                                      std::pair{TaskPriority::high, "high"}};
};

enum class TaskCategory { billable, internalWork, admin };

template <>
struct RawValues<TaskCategory>
{
    static constexpr std::array table{std::pair{TaskCategory::billable, "billable"},
                                      std::pair{TaskCategory::internalWork, "internal"},
                                      std::pair{TaskCategory::admin, "admin"}};
};

// A user assigned to a task; identified by user_id.
struct TaskAssignee
{
    static constexpr const char* recordName = "TaskAssignee";

    QString user_id;
    QString email;

    static TaskAssignee fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const TaskAssignee&) const = default;
    friend size_t qHash(const TaskAssignee& a, size_t seed = 0)
    {
        return RecordHash::combine(seed, a.user_id, a.email);
    }
};

struct TaskNote
{
    static constexpr const char* recordName = "TaskNote";

    QString id;
    QString text;
    QString created_at;
    std::optional<QString> author_email;

    static TaskNote fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const TaskNote&) const = default;
    friend size_t qHash(const TaskNote& n, size_t seed = 0)
    {
        return RecordHash::combine(seed, n.id, n.text, n.created_at, n.author_email);
    }
};

struct Subtask
{
    static constexpr const char* recordName = "Subtask";

    QString id;
    QString title;
    bool done = false;

    static Subtask fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const Subtask&) const = default;
    friend size_t qHash(const Subtask& s, size_t seed = 0)
    {
        return RecordHash::combine(seed, s.id, s.title, s.done);
    }
};

// The JSON column "attachments" of a task. Its keys start with an
// underscore; other members of the stored object are not kept, so writing
// the record back drops them. A JSON array reads as attachments with every
// field absent. An absent list and an empty list differ.
struct TaskAttachments
{
    static constexpr const char* recordName = "TaskAttachments";

    std::optional<QList<TaskAssignee>> assignees; // "_assignees"
    std::optional<QList<TaskNote>> notes;         // "_notes"
    std::optional<qint64> position;               // "_position": place in the project's manual order
    std::optional<QList<Subtask>> subtasks;       // "_subtasks"
    std::optional<TaskCategory> category;         // "_category"

    static TaskAttachments fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const TaskAttachments&) const = default;
    friend size_t qHash(const TaskAttachments& a, size_t seed = 0)
    {
        return RecordHash::combine(seed, a.assignees, a.notes, a.position, a.subtasks, a.category);
    }
};

// One row of the table "tasks". A task whose timer runs has the status
// in_progress and a started_at. Timestamps stay as the backend's text; parse
// them with isoDate().
struct TaskItem
{
    static constexpr const char* recordName = "TaskItem";

    QString id;
    QString user_id;
    QString project_id;
    QString title;
    std::optional<QString> description;
    TaskStatus status = TaskStatus::notStarted;
    TaskPriority priority = TaskPriority::medium;
    std::optional<QString> due_date; // its first ten characters are a day key
    std::optional<double> hourly_rate;
    std::optional<double> total_price;
    qint64 time_spent_seconds = 0;
    std::optional<QString> started_at;
    // Who runs the timer (set with started_at by the backend); absent on rows
    // of a backend that does not record it, where the task's user runs it.
    std::optional<QString> started_by;
    std::optional<QString> created_at;
    std::optional<QString> updated_at;
    SharedOptional<TaskAttachments> attachments;
    SharedOptional<Billing> billing; // none: billed by its project's settings

    static TaskItem fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const TaskItem&) const = default;
    friend size_t qHash(const TaskItem& t, size_t seed = 0)
    {
        return RecordHash::combine(seed, t.id, t.user_id, t.project_id, t.title, t.description, t.status,
                                   t.priority, t.due_date, t.hourly_rate, t.total_price, t.time_spent_seconds,
                                   t.started_at, t.started_by, t.created_at, t.updated_at, t.attachments,
                                   t.billing);
    }
};
