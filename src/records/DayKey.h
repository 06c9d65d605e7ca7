#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

// Day keys "yyyy-MM-dd": the calendar day (Gregorian) of a point in time as
// seen in a time zone. Pass the system zone for a day of the user's calendar
// and UTC for a day independent of any zone.
namespace DayKey {

// The key of the day that contains `moment` in `zone`; empty for an invalid moment.
QString key(const QDateTime& moment, const QTimeZone& zone);

// The start, in `zone`, of the day named by the first ten characters of
// `text` (so a full timestamp gives the day of its date part), or none when
// they are no day key.
std::optional<QDateTime> date(QStringView text, const QTimeZone& zone);

} // namespace DayKey
