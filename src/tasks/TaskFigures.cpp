/*
 * Collects what the pricing engine needs from the store, namely a project, its tasks and the
 * profile's rate and currency, and passes it on. The earned and projected figures run through one
 * helper and differ only in the test that picks the tasks. The task lookups lead from a task to
 * its project, whose price or rate may stand in for the task's own.
 */
#include "tasks/TaskFigures.h"

#include "pricing/BillingDescriptions.h"
#include "pricing/Earnings.h"
#include "pricing/ProjectMoney.h"
#include "store/AppStore.h"

namespace TaskFigures {

namespace {

// Empty when the store holds no task list for the project, so callers read a missing task as 0
// through value().
QHash<QString, double> moneyByTask(const AppStore& store, const QString& projectId,
                                   const Earnings::TaskTest& include)
{
    const auto tasks = store.tasks().tasksByProject().constFind(projectId);
    if (tasks == store.tasks().tasksByProject().cend())
        return {};
    return Earnings::projectMoney(projectOf(store, projectId), *tasks, nullptr, defaultHourlyRate(store),
                                  include)
        .byTask;
}

} // namespace

QString currency(const AppStore& store)
{
    const std::optional<Profile>& profile = store.profile();
    return profile && profile->currency ? *profile->currency : QStringLiteral("EUR");
}

double defaultHourlyRate(const AppStore& store)
{
    const std::optional<Profile>& profile = store.profile();
    return profile ? profile->default_hourly_rate.value_or(0) : 0;
}

// Null when no project has the id. The pointer refers to an element of the project list, so don't
// keep it across a change of the projects.
const Project* projectOf(const AppStore& store, const QString& projectId)
{
    for (const Project& project : store.account().projects()) {
        if (project.id == projectId)
            return &project;
    }
    return nullptr;
}

double rateForTask(const AppStore& store, const TaskItem& task)
{
    return Earnings::legacyRate(&task, projectOf(store, task.project_id), defaultHourlyRate(store));
}

Billing effectiveBilling(const AppStore& store, const TaskItem& task)
{
    return Earnings::resolve(&task, projectOf(store, task.project_id), defaultHourlyRate(store));
}

QString billingDescription(const AppStore& store, const TaskItem& task)
{
    return Earnings::describe(effectiveBilling(store, task), currency(store), rateForTask(store, task));
}

QHash<QString, double> earnedByTask(const AppStore& store, const QString& projectId)
{
    return moneyByTask(store, projectId, Earnings::completedOnly);
}

std::optional<double> earnedOfTask(const AppStore& store, const TaskItem& task)
{
    const Project* project = projectOf(store, task.project_id);
    if (project && project->billing)
        return std::nullopt;
    if (!Earnings::completedOnly(task))
        return 0.0;
    // A list of one goes through the same engine as the whole project, so this figure follows the
    // rules of earnedByTask().
    const QList<TaskItem> alone{task};
    return Earnings::projectMoney(project, alone, nullptr, defaultHourlyRate(store), Earnings::completedOnly)
        .byTask.value(task.id);
}

QHash<QString, double> projectedByTask(const AppStore& store, const QString& projectId)
{
    return moneyByTask(store, projectId, Earnings::everyTask);
}

std::optional<double> billedFraction(const AppStore& store, const QString& taskId)
{
    const auto entries = store.entries().entriesByTask().constFind(taskId);
    if (entries == store.entries().entriesByTask().cend())
        return std::nullopt;
    const QSet<QString>& billed = store.billing().billedEntryIds();
    qint64 total = 0;
    qint64 billedSeconds = 0;
    for (const TimeEntry& entry : *entries) {
        total += entry.duration_seconds;
        if (billed.contains(entry.id))
            billedSeconds += entry.duration_seconds;
    }
    // This also keeps the division below from a zero divisor.
    if (total < 1)
        return std::nullopt;
    // Entries of 1800 and 5400 seconds with only the first billed give 1800 / 7200 = 0.25.
    return double(billedSeconds) / double(total);
}

} // namespace TaskFigures
