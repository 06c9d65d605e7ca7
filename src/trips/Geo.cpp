/*
 * Measures great-circle distances and converts points to and from polyline text. Encoder and
 * decoder both work on whole 1e-5 degree steps, latitude before longitude, each stored as the
 * difference from the point before. writeValue() and readValue() mirror each other.
 */
#include "trips/Geo.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double pi = 3.141592653589793;
// Twice the mean radius of 6371008.8 m, so the formula's factor 2 is already in it.
constexpr double earthDiameterM = 12742017.6;

// One zig-zag value from `index` on; moves `index` past it.
qint32 readValue(const QString& text, qsizetype& index)
{
    quint32 accumulator = 0;
    int shift = 0;
    while (index < text.size()) {
        const quint32 unit = text.at(index++).unicode();
        // Adding 1 gives the same low five bits as subtracting 63. "A" (65) yields 2, thus the
        // value 1; "@" (64) yields 1, thus -1.
        accumulator |= ((unit + 1) & 31u) << (shift % 32);
        shift += 5;
        if (unit < 95)
            break;
    }
    const qint32 value = qint32(accumulator >> 1);
    return (accumulator & 1u) ? ~value : value;
}

void writeValue(qint64 value, QString& out)
{
    // The sign moves to the lowest bit: 16 becomes 32 and is written as "_@".
    quint64 bits = value < 0 ? ~(quint64(value) << 1) : quint64(value) << 1;
    while (bits >= 0x20) {
        out.append(QChar(char16_t((0x20 | (bits & 0x1f)) + 63)));
        bits >>= 5;
    }
    out.append(QChar(char16_t(bits + 63)));
}

} // namespace

namespace Geo {

double haversineM(const GeoPoint& a, const GeoPoint& b)
{
    const double phi1 = a.lat * pi / 180;
    const double phi2 = b.lat * pi / 180;
    const double dPhi = (b.lat - a.lat) * pi / 180;
    const double dLambda = (b.lng - a.lng) * pi / 180;
    const double h = std::pow(std::sin(dPhi / 2), 2) +
                     std::cos(phi1) * std::cos(phi2) * std::pow(std::sin(dLambda / 2), 2);
    // Rounding can push the root just above 1, where asin gives NaN.
    return earthDiameterM * std::asin(std::min(std::sqrt(h), 1.0));
}

QList<GeoPoint> decodePolyline(const QString& text)
{
    QList<GeoPoint> points;
    qint64 lat = 0;
    qint64 lng = 0;
    qsizetype index = 0;
    while (index < text.size()) {
        lat += readValue(text, index);
        if (index < text.size())
            lng += readValue(text, index);
        points.append({double(lat) / 100000.0, double(lng) / 100000.0});
    }
    return points;
}

QString encodePolyline(const QList<GeoPoint>& points)
{
    QString out;
    qint64 lastLat = 0;
    qint64 lastLng = 0;
    for (const GeoPoint& point : points) {
        // Rounding before taking differences keeps errors from adding up along the route.
        const qint64 lat = std::llround(point.lat * 100000.0);
        const qint64 lng = std::llround(point.lng * 100000.0);
        writeValue(lat - lastLat, out);
        writeValue(lng - lastLng, out);
        lastLat = lat;
        lastLng = lng;
    }
    return out;
}

} // namespace Geo
