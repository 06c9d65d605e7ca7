/*
 * Turns a project's entries into the day grid of the heatmap. compute takes the entries from
 * collectEntries, names them with legendLabel and adds them to one tally per day key. It then
 * walks the grid's dates rather than the tallies, so days without entries appear with a total of
 * 0. busiestSeconds over that result gives the scale that intensityLevel expects.
 */
#include "teams/HeatmapDays.h"

#include "records/DayKey.h"
#include "records/IsoDate.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace HeatmapDays {

namespace {

struct DayTally
{
    qint64 total = 0;
    // Lines in the order their labels first appeared.
    QList<PersonLine> lines;

    // Adds the seconds to the total and to the label's line, or opens a new line. For a label
    // already present the given colour key is ignored, so the first entry's key stays.
    void add(const QString& label, const QString& colorKey, qint64 seconds)
    {
        total += seconds;
        for (PersonLine& line : lines) {
            if (line.label == label) {
                line.seconds += seconds;
                return;
            }
        }
        lines.append(PersonLine{label, seconds, colorKey});
    }
};

QString colorKeyOf(const TimeEntry& entry)
{
    // An empty address counts as none, just as in legendLabel.
    const QString email = entry.logged_by_email.value_or(QString());
    return email.isEmpty() ? entry.project_id : email;
}

} // namespace

QList<TimeEntry> collectEntries(const ActivityLists& lists, const QString& projectId,
                                const std::optional<QString>& personFilter)
{
    QSet<QString> taskIds;
    for (const TaskItem& task : lists.tasksByProject.value(projectId))
        taskIds.insert(task.id);
    QList<TimeEntry> kept = lists.entriesOfTasks(taskIds);
    // An entry without an address never equals a set filter, so it is removed too.
    if (personFilter)
        kept.removeIf([&](const TimeEntry& entry) { return entry.logged_by_email != personFilter; });
    return kept;
}

QString legendLabel(const TimeEntry& entry, const QHash<QString, Project>& projectsById,
                    const std::optional<QString>& personFilter)
{
    // With a filter the label is the filter itself, since collectEntries has kept no other
    // address.
    if (personFilter)
        return *personFilter;
    if (!entry.logged_by_email.value_or(QString()).isEmpty())
        return *entry.logged_by_email;
    const auto project = projectsById.constFind(entry.project_id);
    return project != projectsById.cend() ? project->name : u"Unknown"_s;
}

QList<DayBucketSummary> compute(const ActivityLists& lists, const QString& projectId, int weeks,
                                const std::optional<QString>& personFilter, const ActivityMoment& moment)
{
    QList<DayBucketSummary> days;
    if (weeks <= 0)
        return days;
    const int count = weeks * 7;
    const QDate today = moment.now.toTimeZone(moment.zone).date();
    // Today is one of the days: 2 weeks give 14 days, so the first is today minus 13.
    const QDate first = today.addDays(-(count - 1));
    if (!first.isValid())
        return days;

    QHash<QString, Project> projectsById;
    for (const Project& project : lists.projects)
        projectsById.insert(project.id, project);

    QHash<QString, DayTally> byDay;
    for (const TimeEntry& entry : collectEntries(lists, projectId, personFilter)) {
        const std::optional<QDateTime> end = isoDate(entry.ended_at);
        if (!end)
            continue;
        // The day must be taken in the same zone as the grid and the key; otherwise an entry could
        // pass the range check and land under a key the grid never looks up.
        const QDate day = end->toTimeZone(moment.zone).date();
        if (day < first || day > today)
            continue;
        byDay[DayKey::key(*end, moment.zone)].add(legendLabel(entry, projectsById, personFilter),
                                                  colorKeyOf(entry), entry.duration_seconds);
    }

    days.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDateTime start = first.addDays(i).startOfDay(moment.zone);
        // A date whose start cannot be formed is left out, so the list may be shorter than count.
        if (!start.isValid())
            continue;
        const QString key = DayKey::key(start, moment.zone);
        DayTally tally = byDay.value(key);
        // A stable sort keeps lines with equal seconds in the order their labels first appeared.
        std::stable_sort(tally.lines.begin(), tally.lines.end(),
                         [](const PersonLine& a, const PersonLine& b) { return a.seconds > b.seconds; });
        days.append(DayBucketSummary{key, start, tally.total, tally.lines});
    }
    return days;
}

qint64 busiestSeconds(const QList<DayBucketSummary>& days)
{
    qint64 most = 0;
    for (const DayBucketSummary& day : days)
        most = std::max(most, day.totalSeconds);
    return most;
}

int intensityLevel(qint64 totalSeconds, qint64 maxSeconds)
{
    if (totalSeconds == 0)
        return 0;
    // The floor of 1 avoids a division by zero. Against a busiest day of 7200 seconds, 1800 is
    // 0.25 and level 2, 3600 is 0.5 and level 3, 5400 is 0.75 and level 4.
    const double ratio = double(totalSeconds) / double(std::max<qint64>(maxSeconds, 1));
    if (ratio < 0.2)
        return 1;
    if (ratio < 0.45)
        return 2;
    if (ratio < 0.7)
        return 3;
    return 4;
}

} // namespace HeatmapDays
