#pragma once

#include "records/Trip.h"

#include <QList>
#include <QString>

#include <optional>

// The choices that tie a trip to work: no project, a whole project, or one
// task of a project.
namespace TripWork {

struct ProjectRef
{
    QString id;
    QString name;
};

struct TaskRef
{
    QString id;
    QString title;
    QString projectId;
};

// One choice. `id` is "none", "p:" and a project id, or "t:" and a task id.
struct WorkOption
{
    QString id;
    QString title;
    QString projectName;
    std::optional<QString> projectId;
    std::optional<QString> taskId;

    bool operator==(const WorkOption&) const = default;
};

// "none" first; then per project, ordered by name as people sort (equal
// names in their given order), the whole project followed by its tasks in
// their given order. Tasks of projects not listed are left out.
QList<WorkOption> options(const QList<ProjectRef>& projects, const QList<TaskRef>& tasks,
                          const QString& noProject, const QString& wholeProject);

// The shown text of a tie: `noProject` without a project name, else the
// project name and, when there is one, " > " and the task title.
QString text(const std::optional<QString>& projectName, const std::optional<QString>& taskTitle,
             const QString& noProject);

// The choices whose title and project name hold every word of the query,
// ignoring case and accents; all of them for a query without words.
QList<WorkOption> filter(const QList<WorkOption>& options, const QString& query);

// The patch that books a trip on the choice: "project_id" and "task_id" both
// written (cleared when the choice has none); none when the trip already has them.
std::optional<TripPatch> patch(const WorkOption& option, const std::optional<QString>& projectId,
                               const std::optional<QString>& taskId);

} // namespace TripWork
