#pragma once

#include "records/Trip.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// Road routes from a routing service of the OSRM kind with car, bike and foot
// profiles ("routed-car", "routed-bike", "routed-foot" under one address).
namespace RoadRouter {

struct Route
{
    qint64 distanceM = 0;
    qint64 durationS = 0;
    QString route; // encoded polyline, as the service wrote it

    bool operator==(const Route&) const = default;
};

// The service's address without a trailing slash: the setting
// "routing.url" when set, else the public service.
QString serviceUrl();

// "routed-bike" for bikes, "routed-foot" for walking, "routed-car" otherwise.
QString profile(TripMode mode);

// The route request to the service at `base`, or none when no valid address comes of it.
std::optional<QUrl> requestUrl(const QString& base, const GeoPoint& from, const GeoPoint& to, TripMode mode);

// The first route of an answer whose "code" is "Ok", or none; none too when
// its distance or duration is negative.
std::optional<Route> parse(const QByteArray& data);

// The road route between the points, or none on any failure: no answer
// within `limit`, a status other than 200, an answer without a route.
QCoro::Task<std::optional<Route>> route(GeoPoint from, GeoPoint to, TripMode mode,
                                        std::chrono::milliseconds limit = std::chrono::seconds(10));

// The distance to offer for a trip: the road route's when there is one,
// else 1.3 times the straight line, in whole metres.
qint64 estimateM(const GeoPoint& from, const GeoPoint& to, const std::optional<Route>& road);

} // namespace RoadRouter
