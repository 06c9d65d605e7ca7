#pragma once

#include "records/Client.h"
#include "records/Project.h"
#include "records/Trip.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// What the trips page shows of a list of trips, without drawing it.
namespace TripList {

// The trips of the project (all trips without one), in the given order.
QList<Trip> shown(const QList<Trip>& trips, const std::optional<QString>& projectId);

// One calendar day of trips, newest first as the list had them.
struct Day
{
    QString key; // "yyyy-MM-dd" in the zone, or the start of an unreadable started_at
    QList<Trip> trips;

    bool operator==(const Day&) const = default;
};

// The trips by the day on which they started in `zone`, days in the order of
// their first trip in the list.
QList<Day> days(const QList<Trip>& trips, const QTimeZone& zone);

// The summed distance and count of the finished trips; only business trips
// when `businessOnly`.
struct Total
{
    qint64 meters = 0;
    qsizetype count = 0;
};
Total finished(const QList<Trip>& trips, bool businessOnly);

// "12.3 km" in the language: the metres rounded half up to a tenth, negative as 0.
QString kmText(qint64 meters, const QString& lang);

// The day's header text in the language ("Monday 7 December"), the key itself
// when it is no date.
QString dayLabel(const QString& key, const QString& lang, const QTimeZone& zone);

// The names of the trip's project and client, joined by ", "; empty with neither.
QString subtitle(const Trip& trip, const QList<Project>& projects, const QList<Client>& clients);

// The projects to offer in the filter: those with a trip in `trips` and the
// filtered one, by name without regard to case (stable).
QList<Project> filterProjects(const QList<Trip>& trips, const QList<Project>& projects,
                              const std::optional<QString>& projectId);

} // namespace TripList
