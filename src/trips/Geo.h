#pragma once

#include "records/Trip.h"

#include <QList>
#include <QString>

// Distances on the Earth and routes written as encoded polylines (the
// format of map services, precision 1e-5).
namespace Geo {

// The great-circle distance in metres.
double haversineM(const GeoPoint& a, const GeoPoint& b);

// The points of an encoded polyline. Never fails: bad input gives whatever
// points the arithmetic yields; a text that ends after a latitude repeats the
// previous longitude.
QList<GeoPoint> decodePolyline(const QString& text);

// The encoded polyline of the points, each rounded to 1e-5 degrees.
QString encodePolyline(const QList<GeoPoint>& points);

} // namespace Geo
