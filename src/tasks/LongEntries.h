#pragma once

#include "records/TimeEntry.h"

#include <QDateTime>
#include <QList>

#include <optional>

// The time entries of a task that ran far longer than its usual entry.
struct LongEntries
{
    // The middle of the durations in ascending order (the upper one of two).
    double medianSeconds = 0;
    // Entries above three times the median, longest first (equal ones in list order).
    QList<TimeEntry> flagged;
};

// None with fewer than four entries, with a median of a minute or less, or
// when no entry is flagged.
std::optional<LongEntries> findLongEntries(const QList<TimeEntry>& entries);

// How many medians the entry lasted, cut to a whole number.
int medianMultiple(const TimeEntry& entry, double medianSeconds);

// The end that trims the entry to the median: its start plus the median's
// whole seconds; none when the start cannot be read.
std::optional<QDateTime> trimmedEnd(const TimeEntry& entry, double medianSeconds);
