#pragma once

#include "records/Trip.h"

#include <QList>
#include <QString>

#include <optional>

// A place chosen in the hand-entry sheet: a searched address, a client's
// place, or a name typed by hand, which has no position.
struct TripPlace
{
    QString label;
    std::optional<GeoPoint> point;
    std::optional<QString> clientId;

    bool operator==(const TripPlace&) const = default;
};

// The rows of a trip entered by hand, as the sheet saves them.
namespace ManualTripRows {

struct Input
{
    TripPlace from;
    TripPlace to;
    qint64 startMs = 0; // the trip's start, milliseconds since 1970
    qint64 meters = 0;
    TripMode mode = TripMode::car;
    QString kind;
    bool billable = false;
    QString purpose;
    std::optional<QString> projectId;
    std::optional<QString> taskId;
    std::optional<QString> route; // the road route's polyline, when one is known
    bool roundTrip = false;
};

// The planning speed of the mode, in km/h.
double planningSpeedKmh(TripMode mode);

// How long the distance takes at the mode's planning speed, at least a minute.
qint64 durationMs(qint64 meters, TripMode mode);

// The trip there, and for a round trip the way back a minute after it,
// lasting as long, between the same places the other way round. Each row is
// booked on the client of its own destination, else of its own start.
QList<TripInsert> rows(const Input& input);

// The key whose change asks for a new road route: both points and the mode;
// empty while a place or its position is missing.
QString routeKey(const std::optional<TripPlace>& from, const std::optional<TripPlace>& to, TripMode mode);

} // namespace ManualTripRows
