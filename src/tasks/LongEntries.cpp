/*
 * Finds the entries of a list that ran far beyond its median duration, and helps to describe and
 * trim them. The median returned by findLongEntries is the value to pass to medianMultiple and
 * trimmedEnd.
 */
#include "tasks/LongEntries.h"

#include "records/IsoDate.h"

#include <algorithm>
#include <cmath>
#include <vector>

std::optional<LongEntries> findLongEntries(const QList<TimeEntry>& entries)
{
    if (entries.size() < 4)
        return std::nullopt;
    std::vector<double> durations;
    durations.reserve(size_t(entries.size()));
    for (const TimeEntry& entry : entries)
        durations.push_back(double(entry.duration_seconds));
    std::sort(durations.begin(), durations.end());
    // With durations of 10, 20, 30 and 100 minutes, index 2 gives 30. The limit is then 90, so the
    // entry of 100 is flagged, while one of exactly 90 would not be.
    const double median = durations.at(durations.size() / 2);
    if (!(median > 60))
        return std::nullopt;

    QList<TimeEntry> longestFirst = entries;
    std::stable_sort(longestFirst.begin(), longestFirst.end(), [](const TimeEntry& a, const TimeEntry& b) {
        return a.duration_seconds > b.duration_seconds;
    });
    LongEntries found{median, {}};
    for (const TimeEntry& entry : std::as_const(longestFirst)) {
        if (double(entry.duration_seconds) > 3 * median)
            found.flagged.append(entry);
    }
    if (found.flagged.isEmpty())
        return std::nullopt;
    return found;
}

int medianMultiple(const TimeEntry& entry, double medianSeconds)
{
    // Divides by the median, which must not be zero; findLongEntries only returns medians above
    // 60.
    return int(std::trunc(double(entry.duration_seconds) / medianSeconds));
}

std::optional<QDateTime> trimmedEnd(const TimeEntry& entry, double medianSeconds)
{
    const std::optional<QDateTime> start = isoDate(entry.started_at);
    if (!start)
        return std::nullopt;
    return start->addSecs(qint64(std::trunc(medianSeconds)));
}
