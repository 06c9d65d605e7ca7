#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/TimeEntry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// How the tasks of a project are priced together, and the money of a
// project task by task.
namespace Earnings {

// How a task is priced: alone with its own billing (`own`), together with
// the project's other tasks through the project's billing (`pool`), or
// alone, hourly at its legacy rate (`legacy`).
enum class UnitKind { own, pool, legacy };

// The money of one project. `poolExtra` is what the pool adds on top of its
// members' amounts: its extras applied once, or the whole price of a fixed
// or per-unit pool. `total` is the sum of `byTask` plus `poolExtra`.
struct ProjectMoney
{
    QHash<QString, double> byTask;
    double poolExtra = 0;
    double total = 0;

    bool operator==(const ProjectMoney&) const = default;
};

// A task priced in its project's pool, with its tracked seconds.
struct PoolMember
{
    TaskItem task;
    qint64 seconds = 0;
};

// Which tasks a money figure counts.
using TaskTest = std::function<bool(const TaskItem&)>;
// Projected money: every task.
bool everyTask(const TaskItem& task);
// Earned money: completed tasks only.
bool completedOnly(const TaskItem& task);

UnitKind unitKind(const TaskItem& task, const Project* project);

// The amount of the project's pool for these members, extras applied once
// to the pool's total. The caller passes members of that project.
double poolAmount(const Project* project, const QList<PoolMember>& members, double defaultHourlyRate);

// The project's money over the tasks that `include` accepts; of several
// tasks with one id only the first accepted counts. Without `seconds`, each
// task's own `time_spent_seconds` counts; with it, a task missing from the
// map has 0 seconds.
ProjectMoney projectMoney(const Project* project, const QList<TaskItem>& tasks,
                          const QHash<QString, qint64>* seconds, double defaultHourlyRate,
                          const TaskTest& include = everyTask);
double projectTotal(const Project* project, const QList<TaskItem>& tasks,
                    const QHash<QString, qint64>* seconds, double defaultHourlyRate,
                    const TaskTest& include = everyTask);

// The money of completed tasks over the time entries that ended at or after
// `since` (an entry id counts once; an end that does not parse never counts),
// each project priced with the seconds of its tasks in the window.
double earnedInWindow(const QList<TimeEntry>& entries, const QList<Project>& projects,
                      const QHash<QString, QList<TaskItem>>& tasksByProject, const QDateTime& since,
                      double defaultHourlyRate);

} // namespace Earnings
