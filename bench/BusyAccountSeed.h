#pragma once

#include "backend/Supabase.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"
#include "support/Await.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

// The rows of the benchmarks' busy account, written through the backend
// client in requests of at most 1,000 rows.
namespace BusyAccountSeed {

template <typename Row>
QList<Row> insert(const QString& table, const QString& token, const QJsonArray& rows)
{
    constexpr qsizetype rowsPerRequest = 1000;
    QList<Row> stored;
    for (qsizetype from = 0; from < rows.size(); from += rowsPerRequest) {
        QJsonArray chunk;
        for (qsizetype i = from; i < std::min(rows.size(), from + rowsPerRequest); ++i)
            chunk.append(rows.at(i));
        stored.append(awaitTask(Supabase::shared().insert<Row>(table, token, chunk)));
    }
    return stored;
}

// "Project 0", "Project 1", ... with "Task 0", "Task 1", ... each; the stored
// tasks, or none when not every project was stored.
inline QList<TaskItem> projectsWithTasks(const QString& token, int projectCount, int tasksPerProject)
{
    QJsonArray projects;
    for (int p = 0; p < projectCount; ++p)
        projects.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Project %1").arg(p)}});
    const QList<Project> storedProjects = insert<Project>(QStringLiteral("projects"), token, projects);
    if (storedProjects.size() != projectCount)
        return {};
    QJsonArray tasks;
    for (const Project& project : storedProjects) {
        for (int t = 0; t < tasksPerProject; ++t)
            tasks.append(QJsonObject{{QStringLiteral("project_id"), project.id},
                                     {QStringLiteral("title"), QStringLiteral("Task %1").arg(t)}});
    }
    return insert<TaskItem>(QStringLiteral("tasks"), token, tasks);
}

// `perTask` half-hour entries on each task, the newest ending at `newestEnd`
// and each next one `spacingSeconds` earlier; true when all were stored.
inline bool timeEntries(const QString& token, const QList<TaskItem>& tasks, int perTask,
                        const QDateTime& newestEnd, int spacingSeconds)
{
    QJsonArray entries;
    qint64 n = 0;
    for (const TaskItem& task : tasks) {
        for (int e = 0; e < perTask; ++e) {
            const QDateTime end = newestEnd.addSecs(-spacingSeconds * n++);
            entries.append(
                QJsonObject{{QStringLiteral("task_id"), task.id},
                            {QStringLiteral("project_id"), task.project_id},
                            {QStringLiteral("started_at"), end.addSecs(-1800).toString(Qt::ISODate)},
                            {QStringLiteral("ended_at"), end.toString(Qt::ISODate)},
                            {QStringLiteral("duration_seconds"), 1800}});
        }
    }
    return insert<TimeEntry>(QStringLiteral("time_entries"), token, entries).size() == entries.size();
}

} // namespace BusyAccountSeed
