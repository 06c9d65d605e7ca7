/*
 * Walks once through a task's entries, counting the billed ones and adding up the time of other
 * people. The result decides through asks() whether a deletion needs a question first.
 */
#include "tasks/TaskDeletionReach.h"

#include <algorithm>

TaskDeletionReach TaskDeletionReach::of(const QList<TimeEntry>& entries, const QSet<QString>& billedEntryIds,
                                        const QString& userId)
{
    TaskDeletionReach reach;
    for (const TimeEntry& entry : entries) {
        // Counted before the author is looked at, so the asker's own billed entries count as well.
        if (billedEntryIds.contains(entry.id))
            ++reach.billedEntries;
        const QString author = entry.logged_by_user_id.value_or(entry.user_id);
        if (author == userId)
            continue;
        // An empty address is treated like a missing one.
        const QString person =
            entry.logged_by_email.value_or(QString()).isEmpty() ? author : *entry.logged_by_email;
        auto held = std::find_if(reach.othersHours.begin(), reach.othersHours.end(),
                                 [&person](const PersonHours& hours) { return hours.person == person; });
        if (held == reach.othersHours.end())
            held = reach.othersHours.insert(reach.othersHours.end(), PersonHours{person, 0});
        held->seconds += entry.duration_seconds;
    }
    return reach;
}
