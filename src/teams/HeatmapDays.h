#pragma once

#include "teams/ActivityLists.h"

#include <optional>

// The contribution heatmap's data: one summary per day of a grid of weeks,
// oldest day first and today last, with the day's total and one line per
// person (or per fallback label). An entry counts wholly on the day it ended.
namespace HeatmapDays {

struct PersonLine
{
    // A logged-by address in full, a project name, or "Unknown".
    QString label;
    qint64 seconds = 0;
    // What the line's colour is made from (the person colour of this text):
    // the first entry's logged-by address, else its project id.
    QString colorKey;

    bool operator==(const PersonLine&) const = default;
};

struct DayBucketSummary
{
    QString id; // the day key
    QDateTime date;
    qint64 totalSeconds = 0;
    // Most seconds first.
    QList<PersonLine> lines;

    bool operator==(const DayBucketSummary&) const = default;
};

// The entries of the project's current tasks, each id once (the copy under
// its task before the recent list's copy); with a filter only those logged by
// that exact address.
QList<TimeEntry> collectEntries(const ActivityLists& lists, const QString& projectId,
                                const std::optional<QString>& personFilter);

// Whom the entry's time is credited to.
QString legendLabel(const TimeEntry& entry, const QHash<QString, Project>& projectsById,
                    const std::optional<QString>& personFilter);

// weeks × 7 days ending today; empty for no weeks.
QList<DayBucketSummary> compute(const ActivityLists& lists, const QString& projectId, int weeks,
                                const std::optional<QString>& personFilter, const ActivityMoment& moment);

// The largest day total, 0 for none.
qint64 busiestSeconds(const QList<DayBucketSummary>& days);

// 0 for an empty day; else 1 to 4 by the share of the busiest day's total:
// under 0.2, under 0.45, under 0.7, from 0.7.
int intensityLevel(qint64 totalSeconds, qint64 maxSeconds);

} // namespace HeatmapDays
