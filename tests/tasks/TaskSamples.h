#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// Rows as the server would hand them to the store, for tests without one.
namespace TaskSamples {

inline TaskItem task(const QString& id, const QString& projectId = QStringLiteral("p"))
{
    TaskItem t;
    t.id = id;
    t.user_id = QStringLiteral("me");
    t.project_id = projectId;
    t.title = id;
    return t;
}

inline Project project(const QString& id, const QString& name = QStringLiteral("Project"))
{
    Project p;
    p.id = id;
    p.user_id = QStringLiteral("me");
    p.name = name;
    return p;
}

inline QString isoText(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

// An entry of `seconds` that ended at `end`, logged by `email` when given.
inline TimeEntry entry(const QString& id, qint64 seconds, const QDateTime& end,
                       std::optional<QString> email = std::nullopt)
{
    TimeEntry e;
    e.id = id;
    e.user_id = QStringLiteral("me");
    e.task_id = QStringLiteral("t");
    e.project_id = QStringLiteral("p");
    e.started_at = isoText(end.addSecs(-seconds));
    e.ended_at = isoText(end);
    e.duration_seconds = seconds;
    e.logged_by_email = std::move(email);
    return e;
}

} // namespace TaskSamples
