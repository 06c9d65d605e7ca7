/*
 * Turns the input of a hand-entered trip into the rows to save, and builds the key that identifies
 * its route. rows works out one duration with durationMs and calls leg once for the way there and,
 * for a round trip, again with the places swapped.
 */
#include "trips/views/ManualTripRows.h"

#include "records/RawEnum.h"
#include "store/TravelArea.h"
#include "trips/JSText.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ManualTripRows {

namespace {

constexpr qint64 minuteMs = 60000;

// Writes the shortest text that reads back as the same double, with a point as decimal sign
// whatever the locale. Equal positions thus give equal keys, and the comma stays free as
// separator.
QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<QString> presentText(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

TripInsert leg(const Input& input, const TripPlace& from, const TripPlace& to, qint64 startMs,
               qint64 duration)
{
    TripInsert row;
    row.project_id = presentText(input.projectId);
    // A task is kept only together with a project.
    row.task_id = row.project_id ? presentText(input.taskId) : std::nullopt;
    row.client_id = to.clientId ? to.clientId : from.clientId;
    row.started_at = ManualTrip::isoMillis(startMs);
    row.ended_at = ManualTrip::isoMillis(startMs + duration);
    if (from.point) {
        row.start_lat = from.point->lat;
        row.start_lng = from.point->lng;
    }
    row.start_label = from.label;
    if (to.point) {
        row.end_lat = to.point->lat;
        row.end_lng = to.point->lng;
    }
    row.end_label = to.label;
    row.distance_m = input.meters;
    row.mode = toRaw(input.mode);
    row.source = u"manual"_s;
    row.kind = input.kind;
    // A trip of another kind is saved as not billable, whatever the input says.
    row.billable = input.billable && input.kind == u"business"_s;
    const QString purpose = JS::trim(input.purpose);
    row.purpose = purpose.isEmpty() ? std::nullopt : std::optional(purpose);
    row.route = input.route;
    return row;
}

} // namespace

double planningSpeedKmh(TripMode mode)
{
    switch (mode) {
    case TripMode::car:
        return 50;
    case TripMode::bike:
        return 15;
    case TripMode::walk:
        return 5;
    case TripMode::transit:
    case TripMode::other:
        break;
    }
    return 40;
}

qint64 durationMs(qint64 meters, TripMode mode)
{
    // 25 km by car is 25 / 50 hours, or 1800000 ms. 100 m by car would be 7200 ms and is raised to
    // 60000.
    const double ms = double(meters) / 1000.0 / planningSpeedKmh(mode) * 3600000.0;
    return std::max<qint64>(qint64(std::floor(ms + 0.5)), minuteMs);
}

QList<TripInsert> rows(const Input& input)
{
    const qint64 duration = durationMs(input.meters, input.mode);
    QList<TripInsert> result{leg(input, input.from, input.to, input.startMs, duration)};
    // The distance is for one way. With 25 km by car from 09:00, the first row ends at 09:30 and
    // the way back runs from 09:31 to 10:01.
    if (input.roundTrip)
        result.append(leg(input, input.to, input.from, input.startMs + duration + minuteMs, duration));
    return result;
}

QString routeKey(const std::optional<TripPlace>& from, const std::optional<TripPlace>& to, TripMode mode)
{
    if (!from || !to || !from->point || !to->point)
        return {};
    return number(from->point->lat) + u',' + number(from->point->lng) + u'>' + number(to->point->lat) + u',' +
           number(to->point->lng) + u'/' + toRaw(mode);
}

} // namespace ManualTripRows
