/*
 * Works out what a trip's map draws and which part of the world it shows. The points from line go
 * into bounds, whose box in degrees fitRect turns into a rectangle on the flat map by way of
 * project. Degrees are used up to that last step, and fractions of the world map after it.
 */
#include "trips/TripMapGeometry.h"

#include "trips/Geo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TripMapGeometry {

namespace {

// In degrees, and added before projecting, so that even a single point gets a box with some size:
// latitude 52 becomes 51.998 to 52.002.
constexpr double margin = 0.002;
constexpr double fitGrowth = 0.12;
// Beyond this latitude the flat map has no room; points are held at its edge.
constexpr double maxLatitude = 85.05112878;

} // namespace

QList<GeoPoint> line(const std::optional<QString>& route, const std::optional<GeoPoint>& start,
                     const std::optional<GeoPoint>& end)
{
    if (route) {
        QList<GeoPoint> decoded = Geo::decodePolyline(*route);
        // One point makes no line, so a route that decodes to fewer than two points gives way to
        // the straight line.
        if (decoded.size() > 1)
            return decoded;
    }
    if (!start || !end)
        return {};
    return {*start, *end};
}

std::optional<Bounds> bounds(const QList<GeoPoint>& line, const std::optional<GeoPoint>& start,
                             const std::optional<GeoPoint>& end)
{
    QList<GeoPoint> points = line;
    if (points.isEmpty()) {
        if (start)
            points.append(*start);
        if (end)
            points.append(*end);
    }
    if (points.isEmpty())
        return std::nullopt;
    // Starts at the first point rather than at zeros, which would stretch every box to latitude
    // and longitude 0.
    Bounds box{points.first().lat, points.first().lat, points.first().lng, points.first().lng};
    for (const GeoPoint& p : points) {
        box.minLat = std::min(box.minLat, p.lat);
        box.maxLat = std::max(box.maxLat, p.lat);
        box.minLng = std::min(box.minLng, p.lng);
        box.maxLng = std::max(box.maxLng, p.lng);
    }
    box.minLat -= margin;
    box.maxLat += margin;
    box.minLng -= margin;
    box.maxLng += margin;
    return box;
}

QPointF project(const GeoPoint& point)
{
    // Without the clamp the logarithm below would grow without limit towards the poles. Longitude
    // is not clamped, so x stays within 0 to 1 only for -180 to 180.
    const double lat = std::clamp(point.lat, -maxLatitude, maxLatitude) * std::numbers::pi / 180.0;
    const double x = (point.lng + 180.0) / 360.0;
    // The Mercator formula, turned so that north is at the top: latitude 0 gives log(0 + 1) = 0
    // and y = 0.5, and the northern limit gives y close to 0.
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0;
    return {x, y};
}

QRectF fitRect(const Bounds& bounds)
{
    // North has the smaller y, so the corner with maxLat and minLng becomes the top left.
    const QPointF northWest = project({bounds.maxLat, bounds.minLng});
    const QPointF southEast = project({bounds.minLat, bounds.maxLng});
    const QRectF box(
        QPointF(std::min(northWest.x(), southEast.x()), std::min(northWest.y(), southEast.y())),
        QSizeF(std::abs(southEast.x() - northWest.x()), std::abs(southEast.y() - northWest.y())));
    // The growth applies to each side, so a box 0.01 wide gains 0.0012 left and right and ends up
    // 0.0124 wide.
    const double dx = box.width() * fitGrowth;
    const double dy = box.height() * fitGrowth;
    return box.adjusted(-dx, -dy, dx, dy);
}

} // namespace TripMapGeometry
