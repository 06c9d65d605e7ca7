/*
 * Bundles the store's lists for one drawing, picks the entries of a set of tasks out of them, and
 * works out day bounds in the user's zone. In entriesOfTasks one set of seen ids runs through all
 * the steps and decides which copy of an entry counts.
 */
#include "teams/ActivityLists.h"

#include "records/Clock.h"
#include "store/AppStore.h"

ActivityLists ActivityLists::of(const AppStore& store)
{
    return ActivityLists{store.account().projects(), store.tasks().tasksByProject(),
                         store.entries().entriesByTask(), store.entries().recentEntries(),
                         store.account().membersByTeam()};
}

QList<TimeEntry> ActivityLists::entriesOfTasks(const QSet<QString>& taskIds) const
{
    QList<TimeEntry> kept;
    QSet<QString> seen;
    for (const QString& taskId : taskIds) {
        for (const TimeEntry& entry : entriesByTask.value(taskId)) {
            if (seen.contains(entry.id))
                continue;
            // The id is marked before the task check, so a copy held here that names a task
            // outside the set also shuts out its recent copy.
            seen.insert(entry.id);
            if (taskIds.contains(entry.task_id))
                kept.append(entry);
        }
    }
    QSet<QString> unseenRecent;
    for (const TimeEntry& entry : recentEntries) {
        if (!seen.contains(entry.id) && taskIds.contains(entry.task_id))
            unseenRecent.insert(entry.id);
    }
    if (unseenRecent.isEmpty())
        return kept;
    // A candidate may be held under a task outside the set; marking it as seen lets that copy win,
    // and the recent one is dropped below.
    for (const QList<TimeEntry>& entries : entriesByTask) {
        for (const TimeEntry& entry : entries) {
            if (unseenRecent.contains(entry.id))
                seen.insert(entry.id);
        }
    }
    for (const TimeEntry& entry : recentEntries) {
        if (seen.contains(entry.id))
            continue;
        seen.insert(entry.id);
        if (taskIds.contains(entry.task_id))
            kept.append(entry);
    }
    return kept;
}

ActivityMoment ActivityMoment::current()
{
    return ActivityMoment{Clock::now(), QTimeZone::systemTimeZone()};
}

QDateTime ActivityMoment::startOfDay(const QDateTime& moment) const
{
    // The day is taken after the change of zone: 23:30 UTC is already the next day at UTC+1.
    return moment.toTimeZone(zone).date().startOfDay(zone);
}
