#include "earnings/EarningsFigures.h"

#include "pricing/Earnings.h"
#include "pricing/ProjectMoney.h"
#include "records/Clock.h"
#include "records/IsoDate.h"

#include <algorithm>

namespace EarningsFigures {

namespace {

struct TaskSeconds
{
    qint64 billed = 0;
    qint64 unbilled = 0;
    qint64 total() const { return billed + unbilled; }
};

TaskSeconds secondsInPeriod(const QList<TimeEntry>& entries, const std::optional<QDateTime>& from,
                            const QSet<QString>& billedEntryIds)
{
    TaskSeconds sums;
    for (const TimeEntry& entry : entries) {
        if (from) {
            const std::optional<QDateTime> ended = isoDate(entry.ended_at);
            if (!ended || *ended < *from)
                continue;
        }
        (billedEntryIds.contains(entry.id) ? sums.billed : sums.unbilled) += entry.duration_seconds;
    }
    return sums;
}

bool ownsPriceBilling(const TaskItem& task, BillingModel model)
{
    return task.billing.has_value() && (model == BillingModel::fixed || model == BillingModel::perUnit);
}

void add(ProjectEarn& project, const TaskEarn& row)
{
    project += row;
    project.tasks.append(row);
}

template <typename Row>
void sortByEarnings(QList<Row>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.earnings > b.earnings; });
}

std::optional<ProjectEarn> projectRow(const Project& project, const QList<TaskItem>& allTasks,
                                      const Inputs& inputs, const std::optional<QDateTime>& from, double rate,
                                      const QString& extrasTitle)
{
    QList<TaskItem> kept;
    QHash<QString, TaskSeconds> secondsByTask;
    QHash<QString, qint64> pricingSeconds;
    for (const TaskItem& task : allTasks) {
        const TaskSeconds sums =
            secondsInPeriod(inputs.entriesByTask.value(task.id), from, inputs.billedEntryIds);
        if (from && sums.total() <= 0)
            continue;
        kept.append(task);
        secondsByTask.insert(task.id, sums);
        if (from)
            pricingSeconds.insert(task.id, sums.total());
    }

    const QHash<QString, qint64>* seconds = from ? &pricingSeconds : nullptr;
    const Earnings::ProjectMoney earned =
        Earnings::projectMoney(&project, kept, seconds, rate, Earnings::completedOnly);
    const Earnings::ProjectMoney projected =
        Earnings::projectMoney(&project, kept, seconds, rate, Earnings::everyTask);

    ProjectEarn row;
    row.id = project.id;
    row.name = project.name;
    for (const TaskItem& task : kept) {
        const TaskSeconds sums = secondsByTask.value(task.id);
        const qint64 total = sums.total();
        const double projectedAmount = projected.byTask.value(task.id, 0);
        if (projectedAmount == 0 && total == 0)
            continue;
        const BillingModel model = Earnings::resolve(&task, &project, rate).model;
        TaskEarn taskRow;
        taskRow.id = task.id;
        taskRow.title = task.title;
        taskRow.earnings = earned.byTask.value(task.id, 0);
        taskRow.seconds = total;
        taskRow.billedSeconds = sums.billed;
        taskRow.unbilledSeconds = sums.unbilled;
        taskRow.isFixedPrice = task.billing.has_value() && model == BillingModel::fixed;
        if (ownsPriceBilling(task, model)) {
            const bool billed = inputs.priorBilledTasks.contains(task.id);
            taskRow.billed = billed ? projectedAmount : 0;
            taskRow.unbilled = billed ? 0 : projectedAmount;
        } else if (total >= 1) {
            taskRow.billed = double(sums.billed) / double(total) * projectedAmount;
            taskRow.unbilled = projectedAmount - taskRow.billed;
        } else {
            taskRow.unbilled = projectedAmount;
        }
        add(row, taskRow);
    }

    if (earned.poolExtra != 0 || projected.poolExtra != 0) {
        const bool billed = inputs.priorBilledPools.contains(project.id);
        TaskEarn pool;
        pool.id = QStringLiteral("pool:") + project.id;
        pool.title = extrasTitle;
        pool.earnings = earned.poolExtra;
        pool.billed = billed ? projected.poolExtra : 0;
        pool.unbilled = billed ? 0 : projected.poolExtra;
        pool.isFixedPrice = project.billing && project.billing->model == BillingModel::fixed;
        add(row, pool);
    }

    if (row.earnings == 0 && row.seconds == 0)
        return std::nullopt;
    sortByEarnings(row.tasks);
    return row;
}

} // namespace

Amounts& Amounts::operator+=(const Amounts& other)
{
    earnings += other.earnings;
    billed += other.billed;
    unbilled += other.unbilled;
    seconds += other.seconds;
    billedSeconds += other.billedSeconds;
    unbilledSeconds += other.unbilledSeconds;
    return *this;
}

QString currency(const std::optional<Profile>& profile)
{
    if (profile && profile->currency)
        return *profile->currency;
    return QStringLiteral("EUR");
}

double defaultRate(const std::optional<Profile>& profile)
{
    return profile ? profile->default_hourly_rate.value_or(0) : 0;
}

std::optional<QDateTime> cutOff(int rangeDays, const QDateTime& now)
{
    if (rangeDays < 1)
        return std::nullopt;
    return now.toLocalTime().addDays(-rangeDays).toUTC();
}

QList<ProjectEarn> compute(const Inputs& inputs, int rangeDays, const QString& extrasTitle)
{
    const std::optional<QDateTime> from = cutOff(rangeDays, Clock::now());
    const double rate = defaultRate(inputs.profile);
    QList<ProjectEarn> rows;
    for (const Project& project : inputs.projects) {
        if (project.status == ProjectStatus::archived)
            continue;
        if (auto row =
                projectRow(project, inputs.tasksByProject.value(project.id), inputs, from, rate, extrasTitle))
            rows.append(std::move(*row));
    }
    sortByEarnings(rows);
    return rows;
}

} // namespace EarningsFigures
