/*
 * Prices the tasks of a project one by one or together as a pool, and adds up the money.
 * projectMoney() asks unitKind() how each task is priced, gives it its own amount, and then has
 * poolAmount() price the pool members together; the difference becomes the pool's extra.
 * earnedInWindow() first reduces time entries to seconds per task and then sends each project's
 * tasks with such entries through projectTotal(). Nothing is kept between calls.
 */
#include "pricing/ProjectMoney.h"

#include "pricing/Earnings.h"
#include "records/IsoDate.h"

#include <QSet>

#include <cmath>

namespace Earnings {

bool everyTask(const TaskItem&)
{
    return true;
}

bool completedOnly(const TaskItem& task)
{
    return task.status == TaskStatus::completed;
}

// The order matters: a task's own billing takes it out of the pool even when the project has a
// billing too.
UnitKind unitKind(const TaskItem& task, const Project* project)
{
    if (task.billing)
        return UnitKind::own;
    if (project && project->billing)
        return UnitKind::pool;
    return UnitKind::legacy;
}

double poolAmount(const Project* project, const QList<PoolMember>& members, double defaultHourlyRate)
{
    // A pool without members costs nothing. Without this check a fixed price would count although
    // no task was accepted, for example when none is completed yet.
    if (!project || !project->billing || members.isEmpty())
        return 0;
    const Billing& billing = *project->billing;
    double sum = 0;
    switch (billing.model) {
    case BillingModel::fixed:
    case BillingModel::perUnit:
        // These prices do not depend on time, so the members' seconds are ignored.
        return applyExtras(billing, base(billing, 0, 0));
    case BillingModel::hourly:
        for (const PoolMember& member : members) {
            double rate = 0;
            if (isUsableRate(billing.unit_price)) {
                rate = *billing.unit_price;
            } else {
                // Without a usable pool rate each member falls back to its own legacy rate, so
                // rates may differ within one pool. A NaN rate becomes 0, as it would otherwise
                // turn the whole sum into NaN.
                rate = legacyRate(&member.task, project, defaultHourlyRate);
                if (std::isnan(rate))
                    rate = 0;
            }
            // For example, 5400 seconds at 80 add 1.5 * 80 = 120.
            sum += double(member.seconds) / 3600 * rate;
        }
        break;
    case BillingModel::daily:
        // Days are counted for each member and then added, not taken from the pooled hours.
        for (const PoolMember& member : members)
            sum += dayCount(double(member.seconds) / 3600, billing.day_hours) * billing.day_rate.value_or(0);
        break;
    }
    return applyExtras(billing, sum);
}

ProjectMoney projectMoney(const Project* project, const QList<TaskItem>& tasks,
                          const QHash<QString, qint64>* seconds, double defaultHourlyRate,
                          const TaskTest& include)
{
    ProjectMoney money;
    QList<PoolMember> members;
    double memberSum = 0;
    QSet<QString> seen;
    for (const TaskItem& task : tasks) {
        if (!include(task))
            continue;
        if (seen.contains(task.id))
            continue;
        seen.insert(task.id);
        const qint64 secs = seconds ? seconds->value(task.id, 0) : task.time_spent_seconds;
        const Billing billing = resolve(&task, project, defaultHourlyRate);
        const double rate = legacyRate(&task, project, defaultHourlyRate);
        const UnitKind kind = unitKind(task, project);
        double taskAmount = 0;
        // Pool members get their base without extras, which the pool adds once. In a fixed or
        // per-unit pool they stay at 0: with three tasks and a price of 1000, each task shows 0
        // and the price lands in poolExtra.
        if (kind != UnitKind::pool)
            taskAmount = amount(billing, secs, rate);
        else if (billing.model == BillingModel::hourly || billing.model == BillingModel::daily)
            taskAmount = base(billing, secs, rate);
        money.byTask.insert(task.id, taskAmount);
        money.total += taskAmount;
        if (kind == UnitKind::pool) {
            members.append(PoolMember{task, secs});
            memberSum += taskAmount;
        }
    }
    if (!members.isEmpty()) {
        // If members of 80 and 160 make a pool of 290 with its extras, the extra is 290 - 240 =
        // 50. It is negative when the extras lower the price.
        const double extra = poolAmount(project, members, defaultHourlyRate) - memberSum;
        // Differences this small are floating-point noise between the two sums and would show up
        // as an extra that does not exist.
        money.poolExtra = std::fabs(extra) < 1e-9 ? 0 : extra;
        money.total += money.poolExtra;
    }
    return money;
}

double projectTotal(const Project* project, const QList<TaskItem>& tasks,
                    const QHash<QString, qint64>* seconds, double defaultHourlyRate, const TaskTest& include)
{
    return projectMoney(project, tasks, seconds, defaultHourlyRate, include).total;
}

double earnedInWindow(const QList<TimeEntry>& entries, const QList<Project>& projects,
                      const QHash<QString, QList<TaskItem>>& tasksByProject, const QDateTime& since,
                      double defaultHourlyRate)
{
    QHash<QString, qint64> secondsByTask;
    QSet<QString> seenEntries;
    for (const TimeEntry& entry : entries) {
        if (seenEntries.contains(entry.id))
            continue;
        // Marked before the end time is checked, so of several listings of one id the first
        // decides, even if it is then skipped.
        seenEntries.insert(entry.id);
        const std::optional<QDateTime> ended = isoDate(entry.ended_at);
        if (!ended || *ended < since)
            continue;
        // The key is created even for a duration of 0, so such a task still passes the contains()
        // test below.
        secondsByTask[entry.task_id] += entry.duration_seconds;
    }

    double earned = 0;
    for (auto it = tasksByProject.cbegin(); it != tasksByProject.cend(); ++it) {
        QList<TaskItem> kept;
        for (const TaskItem& task : it.value()) {
            // Tasks without an entry in the window are left out; otherwise a fixed price would
            // count with no work in the period.
            if (secondsByTask.contains(task.id))
                kept.append(task);
        }
        if (kept.isEmpty())
            continue;
        // Stays null when the list lacks the project; its tasks then still count, priced without a
        // project.
        const Project* project = nullptr;
        for (const Project& candidate : projects) {
            if (candidate.id == it.key()) {
                project = &candidate;
                break;
            }
        }
        earned += projectTotal(project, kept, &secondsByTask, defaultHourlyRate, completedOnly);
    }
    return earned;
}

} // namespace Earnings
