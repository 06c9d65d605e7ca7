#pragma once

#include "records/Hashing.h"
#include "records/Json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One row of the table "time_entries": recorded work on a task. The duration
// is stored, not computed from the two timestamps.
struct TimeEntry
{
    static constexpr const char* recordName = "TimeEntry";

    QString id;
    QString user_id; // whose time it is
    QString task_id;
    QString project_id;
    QString started_at;
    QString ended_at;
    qint64 duration_seconds = 0;
    std::optional<QString> logged_by_user_id;
    std::optional<QString> logged_by_email;

    static TimeEntry fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const TimeEntry&) const = default;
    friend size_t qHash(const TimeEntry& e, size_t seed = 0)
    {
        return RecordHash::combine(seed, e.id, e.user_id, e.task_id, e.project_id, e.started_at, e.ended_at,
                                   e.duration_seconds, e.logged_by_user_id, e.logged_by_email);
    }
};
