#pragma once

#include "records/Trip.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// What the map of one trip shows, without any map: the line to draw, the
// box it must cover, and the flat (Web Mercator) projection of the map.
namespace TripMapGeometry {

struct Bounds
{
    double minLat = 0;
    double maxLat = 0;
    double minLng = 0;
    double maxLng = 0;

    bool operator==(const Bounds&) const = default;
};

// The decoded route when it has more than one point, else the straight line
// from start to end when both are known, else nothing.
QList<GeoPoint> line(const std::optional<QString>& route, const std::optional<GeoPoint>& start,
                     const std::optional<GeoPoint>& end);

// The box around the line (or, without a line, around the known end points),
// widened by 0.002 degrees on every side; none without any point.
std::optional<Bounds> bounds(const QList<GeoPoint>& line, const std::optional<GeoPoint>& start,
                             const std::optional<GeoPoint>& end);

// The point on the flat world map, x and y from 0 to 1, y growing southward.
QPointF project(const GeoPoint& point);

// The rectangle of the flat map to show for the bounds: the projected box
// grown by 12% of its size on every side.
QRectF fitRect(const Bounds& bounds);

} // namespace TripMapGeometry
