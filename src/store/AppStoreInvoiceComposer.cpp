// Requests to open the invoice composer, with a proposed start of the
// invoice period: the oldest unbilled time of the chosen projects.
#include "records/Clock.h"
#include "records/IsoDate.h"
#include "store/AppStore.h"

// Returns the earliest readable moment among the project's unbilled entries, or nothing when the
// project has no tasks or no such entry.
std::optional<QDateTime> AppStore::smartInvoiceStartDate(const QString& projectId) const
{
    QSet<QString> taskIds;
    for (const TaskItem& task : tasksByProject().value(projectId))
        taskIds.insert(task.id);

    // Once the unbilled list is ready it is used as it stands. Until then the entries held per
    // task stand in for it, less those known to be billed, so the date can rest on the loaded
    // entries alone.
    QList<TimeEntry> candidates;
    if (unbilledReady()) {
        candidates = unbilledEntries();
    } else {
        for (const QString& taskId : taskIds) {
            for (const TimeEntry& entry : entriesByTask().value(taskId)) {
                if (!billedEntryIds().contains(entry.id))
                    candidates.append(entry);
            }
        }
    }

    std::optional<QDateTime> earliest;
    for (const TimeEntry& entry : candidates) {
        // The unbilled list is not narrowed to this project, so entries of other tasks are passed
        // over here.
        if (!taskIds.contains(entry.task_id))
            continue;
        // An entry without a readable start counts by its end; with neither it is ignored.
        std::optional<QDateTime> moment = isoDate(entry.started_at);
        if (!moment)
            moment = isoDate(entry.ended_at);
        if (moment && (!earliest || *moment < *earliest))
            earliest = moment;
    }
    return earliest;
}

// Projects without a date are skipped, so the result is empty only when none of them has one.
std::optional<QDateTime> AppStore::earliestInvoiceStart(const QStringList& projectIds) const
{
    std::optional<QDateTime> from;
    for (const QString& projectId : projectIds) {
        const std::optional<QDateTime> start = smartInvoiceStartDate(projectId);
        if (start && (!from || *start < *from))
            from = start;
    }
    return from;
}

QStringList AppStore::projectIdsForTaskIds(const QStringList& taskIds) const
{
    const QSet<QString> wanted(taskIds.cbegin(), taskIds.cend());
    QStringList projectIds;
    // The ids come out in the hash's order, which is unspecified, and a project appears once
    // however many of its tasks are wanted.
    for (auto it = tasksByProject().cbegin(); it != tasksByProject().cend(); ++it) {
        const bool holdsOne = std::any_of(it.value().cbegin(), it.value().cend(),
                                          [&](const TaskItem& task) { return wanted.contains(task.id); });
        if (holdsOne)
            projectIds.append(it.key());
    }
    return projectIds;
}

void AppStore::openInvoiceComposerForProjectIds(const QStringList& projectIds)
{
    pendingInvoiceContext =
        InvoiceContext{projectIds, std::nullopt, earliestInvoiceStart(projectIds), Clock::now()};
}

void AppStore::openInvoiceComposerForTaskIds(const QStringList& taskIds)
{
    // The proposed start looks at all tasks of the projects found, not just the chosen ones.
    const QStringList projectIds = projectIdsForTaskIds(taskIds);
    pendingInvoiceContext =
        InvoiceContext{projectIds, taskIds, earliestInvoiceStart(projectIds), Clock::now()};
}
