#pragma once

#include "records/Trip.h"

#include <QDateTime>
#include <QString>

// What the line of a trip under way shows: its distance so far to a tenth
// of a kilometre and the whole minutes since it started.
namespace TripLiveFigures {

// Whole minutes from the trip's start to `now`; 0 for a start in the future
// or one that cannot be read.
qint64 minutes(const Trip& trip, const QDateTime& now);
// The distance to a tenth of a kilometre, halves up; 0 for a negative one.
double km(const Trip& trip);
// "Trip in progress".
QString title(const QString& lang);
// "{km} km · {min} min" with both filled in.
QString stats(const Trip& trip, const QDateTime& now, const QString& lang);

} // namespace TripLiveFigures
