#pragma once

#include "teams/ActivityLists.h"

#include <QStringList>

// The figures of a project's chart card: the hours of the last 14 days, the
// project's tracked time over all time, and the people who logged time on it.
namespace ProjectHours {

// One day of the bar chart.
struct DayBucket
{
    QString day;    // "yyyy-MM-dd" in the user's zone
    QDateTime date; // the start of that day
    double hours = 0;

    bool operator==(const DayBucket&) const = default;
};

inline constexpr int days = 14;

// Fourteen buckets, oldest first, the last one today. An entry counts wholly
// on the day it ended; an entry without a readable end is left out.
QList<DayBucket> buckets(const ActivityLists& lists, const QString& projectId, const ActivityMoment& moment);

// The tracked seconds of the project's tasks over all time (held at the
// largest value should the sum overflow).
qint64 totalSeconds(const ActivityLists& lists, const QString& projectId);

// The logged-by addresses of the project's entries, each once, sorted. The
// copy of an entry under its task decides over its copy in the recent list.
QStringList people(const ActivityLists& lists, const QString& projectId);

// A chip's label: the first non-empty piece between "@" signs, or the text
// itself when there is none.
QString emailShortLabel(const QString& email);

} // namespace ProjectHours
