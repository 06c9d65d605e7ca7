#include "timer/TripLiveFigures.h"

#include "records/IsoDate.h"
#include "text/TextFill.h"
#include "text/TripTexts.h"
#include "trips/TripFormat.h"

#include <algorithm>
#include <cmath>

namespace TripLiveFigures {

qint64 minutes(const Trip& trip, const QDateTime& now)
{
    const QDateTime start = isoDate(std::optional(trip.started_at)).value_or(now);
    return std::max<qint64>(0, start.secsTo(now) / 60);
}

double km(const Trip& trip)
{
    const double metres = std::max(0.0, double(trip.distance_m));
    return std::floor((metres + 50) / 100) / 10;
}

QString title(const QString& lang)
{
    return tripText(QStringLiteral("tripInProgress"), lang);
}

QString stats(const Trip& trip, const QDateTime& now, const QString& lang)
{
    return TextFill::braces(tripText(QStringLiteral("tripLiveStats"), lang),
                            {{QStringLiteral("km"), TripFormat::kmNumber(km(trip), lang)},
                             {QStringLiteral("min"), QString::number(minutes(trip, now))}});
}

} // namespace TripLiveFigures
