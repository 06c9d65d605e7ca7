/*
 * Derives the chart card's figures from the lists handed in and keeps no state between calls.
 * buckets reads the entries held under the project's tasks, totalSeconds the tasks' own
 * time_spent_seconds, and people goes through entriesOfTasks, which also looks at the recent
 * entries. The figures therefore rest on different rows and need not agree with one another.
 */
#include "teams/ProjectHours.h"

#include "records/DayKey.h"
#include "records/IsoDate.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace ProjectHours {

QList<DayBucket> buckets(const ActivityLists& lists, const QString& projectId, const ActivityMoment& moment)
{
    const QDate today = moment.now.toTimeZone(moment.zone).date();
    QList<DayBucket> result;
    QHash<QString, qsizetype> byKey;
    for (int offset = -(days - 1); offset <= 0; ++offset) {
        const QDateTime start = today.addDays(offset).startOfDay(moment.zone);
        const QString key = DayKey::key(start, moment.zone);
        // The positions stay valid because no bucket is added or removed once the summing of
        // entries begins.
        byKey.insert(key, result.size());
        result.append(DayBucket{key, start, 0});
    }
    for (const TaskItem& task : lists.tasksByProject.value(projectId)) {
        const auto entries = lists.entriesByTask.constFind(task.id);
        if (entries == lists.entriesByTask.cend())
            continue;
        for (const TimeEntry& entry : *entries) {
            const std::optional<QDateTime> end = isoDate(entry.ended_at);
            if (!end)
                continue;
            // The lookup doubles as the range check, since a day outside the fourteen has no key
            // here. An entry of 5400 seconds adds 1.5 hours.
            const auto bucket = byKey.constFind(DayKey::key(*end, moment.zone));
            if (bucket != byKey.cend())
                result[*bucket].hours += double(entry.duration_seconds) / 3600.0;
        }
    }
    return result;
}

qint64 totalSeconds(const ActivityLists& lists, const QString& projectId)
{
    qint64 total = 0;
    for (const TaskItem& task : lists.tasksByProject.value(projectId)) {
        // A sum overflows only when both numbers have the same sign, so the sign of the task's
        // seconds tells which limit was passed. total then holds a wrapped value, hence the return
        // at once.
        if (__builtin_add_overflow(total, task.time_spent_seconds, &total))
            return task.time_spent_seconds > 0 ? std::numeric_limits<qint64>::max()
                                               : std::numeric_limits<qint64>::min();
    }
    return total;
}

QStringList people(const ActivityLists& lists, const QString& projectId)
{
    QSet<QString> taskIds;
    for (const TaskItem& task : lists.tasksByProject.value(projectId))
        taskIds.insert(task.id);
    QSet<QString> emails;
    for (const TimeEntry& entry : lists.entriesOfTasks(taskIds)) {
        if (!entry.logged_by_email.value_or(QString()).isEmpty())
            emails.insert(*entry.logged_by_email);
    }
    // A set has no fixed order, so the list is sorted to come out the same at each drawing.
    // Spellings that differ in case stay separate people.
    QStringList sorted(emails.cbegin(), emails.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QString emailShortLabel(const QString& email)
{
    // "a@b" gives "a" and "@b" gives "b"; "@" has no piece and comes back as it is.
    const QStringList pieces = email.split(u'@', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? email : pieces.first();
}

} // namespace ProjectHours
