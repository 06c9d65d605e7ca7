#pragma once

#include <QDateTime>
#include <QString>

// Dates and durations of the trips screens.
namespace TripDates {

// The moment in the system's time zone, written with the language's own
// pattern for the fields of `skeleton` ("HHmm", "EEEEdMMMM", "EEEdMMMHHmm").
// Formatters are made once per language, skeleton and time zone and shared
// under a lock, so this may be called from any thread.
QString format(const QDateTime& moment, const QString& skeleton, const QString& lang);
// The same in the time zone of `zoneId`, for callers that write many moments
// at once and look the system's zone up once.
QString format(const QDateTime& moment, const QString& skeleton, const QString& lang,
               const QByteArray& zoneId);

// "45m", "2h", "1h 35m"; a negative count is taken as 0.
QString duration(qint64 minutes);

} // namespace TripDates
