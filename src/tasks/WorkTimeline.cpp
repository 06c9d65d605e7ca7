/*
 * Turns time entries into the values a work timeline draws: groups per person, a colour number, a
 * band's place on the bar and a total as text. The functions keep no state and take the current
 * time as an argument, so equal input gives equal output.
 */
#include "tasks/WorkTimeline.h"

#include "records/IsoDate.h"

#include <QMap>

#include <algorithm>

QList<PersonWork> workByPerson(const QList<TimeEntry>& entries)
{
    // QMap orders its keys by QString's comparison, which is by UTF-16 code
    // unit; sorted below by code point to place characters beyond the BMP right.
    QMap<QString, QList<TimeEntry>> groups;
    for (const TimeEntry& entry : entries)
        groups[entry.logged_by_email.value_or(QStringLiteral("?"))].append(entry);
    if (groups.size() < 2)
        return {};
    QList<PersonWork> people;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        people.append({group.key(), group.value()});
    std::sort(people.begin(), people.end(),
              [](const PersonWork& a, const PersonWork& b) { return a.key.toUcs4() < b.key.toUcs4(); });
    return people;
}

int personColorIndex(const QString& email)
{
    qint64 sum = 0;
    for (const char32_t scalar : email.toUcs4())
        sum += scalar;
    // For "ab" the sum is 97 + 98 = 195, and 195 % 5 gives 0.
    return int(sum % 5);
}

Band bandFor(const TimeEntry& entry, double width, const QDateTime& now)
{
    const QDateTime windowStart = now.toLocalTime().addDays(-7);
    const double span = double(windowStart.secsTo(now));
    if (span <= 0)
        return {};
    const QDateTime start = isoDate(entry.started_at).value_or(now);
    const QDateTime end = isoDate(entry.ended_at).value_or(now);
    // On a bar 70 wide a day takes 10: work from eight to six days ago starts before the window,
    // so x is held at 0, endX is 10 and the width is 10.
    const double x = width * double(std::max<qint64>(windowStart.secsTo(start), 0)) / span;
    const double endX = width * double(std::max<qint64>(windowStart.secsTo(end), 0)) / span;
    return {x, endX - x};
}

QString workTotalText(const QList<TimeEntry>& entries)
{
    qint64 total = 0;
    for (const TimeEntry& entry : entries)
        total += entry.duration_seconds;
    // Left-over seconds are dropped: 5459 gives "1h 30m".
    return QStringLiteral("%1h %2m").arg(total / 3600).arg((total % 3600) / 60);
}
