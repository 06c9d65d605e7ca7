/*
 * Prepares the trips page's data: filtering by project, grouping by day, totals, and the texts for
 * distances, day headers and subtitles. The functions work on the lists they are given and leave
 * them unchanged. days produces the keys that dayLabel later turns into header text, so both
 * should get the same zone.
 */
#include "trips/TripList.h"

#include "records/DayKey.h"
#include "records/IsoDate.h"
#include "text/TextFill.h"
#include "text/TripTexts.h"
#include "trips/TripDates.h"
#include "trips/TripFormat.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace TripList {

QList<Trip> shown(const QList<Trip>& trips, const std::optional<QString>& projectId)
{
    if (!projectId)
        return trips;
    QList<Trip> kept;
    for (const Trip& trip : trips) {
        // Both sides are optional, but projectId is set at this point, so trips without a project
        // never match.
        if (trip.project_id == projectId)
            kept.append(trip);
    }
    return kept;
}

QList<Day> days(const QList<Trip>& trips, const QTimeZone& zone)
{
    QList<Day> result;
    // Maps a day key to its index in `result`. An index stays right when the list grows, and trips
    // of one day are joined even when they are not adjacent: days A, B, A give A with two trips,
    // then B.
    QHash<QString, qsizetype> position;
    for (const Trip& trip : trips) {
        const std::optional<QDateTime> start = isoDate(trip.started_at);
        const QString key = start ? DayKey::key(*start, zone) : trip.started_at.left(10);
        auto found = position.constFind(key);
        if (found == position.cend()) {
            position.insert(key, result.size());
            result.append({key, {trip}});
        } else {
            result[*found].trips.append(trip);
        }
    }
    return result;
}

Total finished(const QList<Trip>& trips, bool businessOnly)
{
    Total total;
    for (const Trip& trip : trips) {
        // A trip still under way counts neither towards the distance nor towards the number.
        if (!trip.ended_at || (businessOnly && trip.kind != u"business"_s))
            continue;
        total.meters += trip.distance_m;
        ++total.count;
    }
    return total;
}

QString kmText(qint64 meters, const QString& lang)
{
    // Integer division comes before the step to double, so 1250 m gives 13 tenths and 1.3 km.
    const double km = double((std::max<qint64>(meters, 0) + 50) / 100) / 10.0;
    return TextFill::braces(tripText(u"tripKmValue"_s, lang), {{u"km"_s, TripFormat::kmNumber(km, lang)}});
}

QString dayLabel(const QString& key, const QString& lang, const QTimeZone& zone)
{
    const std::optional<QDateTime> day = DayKey::date(key.left(10), zone);
    if (!day)
        return key;
    // The formatter writes in the system's time zone, which may differ from `zone`. A moment at
    // the very start of a day could then show as the day before; twelve hours further on, a small
    // difference leaves the date alone.
    return TripDates::format(day->addSecs(12 * 3600), u"EEEEdMMMM"_s, lang);
}

// An id that is not found in its list is passed over, so the text can be empty even for a trip
// that has a project or client.
QString subtitle(const Trip& trip, const QList<Project>& projects, const QList<Client>& clients)
{
    QStringList parts;
    if (trip.project_id) {
        auto project = std::find_if(projects.cbegin(), projects.cend(),
                                    [&](const Project& p) { return p.id == *trip.project_id; });
        if (project != projects.cend())
            parts.append(project->name);
    }
    if (trip.client_id) {
        auto client = std::find_if(clients.cbegin(), clients.cend(),
                                   [&](const Client& c) { return c.id == *trip.client_id; });
        if (client != clients.cend())
            parts.append(client->name);
    }
    return parts.join(u", "_s);
}

// Expects the unfiltered trips. With the result of shown() for a chosen project, only that project
// would be left to choose.
QList<Project> filterProjects(const QList<Trip>& trips, const QList<Project>& projects,
                              const std::optional<QString>& projectId)
{
    QSet<QString> used;
    for (const Trip& trip : trips) {
        if (trip.project_id)
            used.insert(*trip.project_id);
    }
    QList<Project> kept;
    for (const Project& project : projects) {
        // The filtered project stays on offer even without trips, so the current choice does not
        // vanish from the list.
        if (used.contains(project.id) || project.id == projectId)
            kept.append(project);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that compare equal, such as "Alpha" and "alpha", keep the order they had in
    // `projects`.
    std::stable_sort(kept.begin(), kept.end(), [&](const Project& a, const Project& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return kept;
}

} // namespace TripList
