/*
 * Asks a routing service for the way between two points and reduces its answer to metres, seconds
 * and an encoded line. route() builds the address with serviceUrl(), profile() and requestUrl(),
 * sends it and hands the body to parse(). Failures along the way end as an empty result, for which
 * estimateM() has a straight-line figure.
 */
#include "trips/RoadRouter.h"

#include "backend/NetworkSession.h"
#include "projects/NominatimLookup.h"
#include "records/UserDefaults.h"
#include "trips/Geo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString publicService = u"https://routing.openstreetmap.de"_s;

// A whole number of an answer's figure, halves away from zero; none outside 64 bits.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double rounded = std::round(value.toDouble());
    // Must precede the cast, since converting a double outside the integer's range is undefined.
    // The limit lies a little below 2^63, about 9.223e18.
    if (!std::isfinite(rounded) || rounded < -9.2e18 || rounded > 9.2e18)
        return std::nullopt;
    return qint64(rounded);
}

} // namespace

namespace RoadRouter {

QString serviceUrl()
{
    QString chosen = UserDefaults::open().value(u"routing.url"_s).toString();
    // requestUrl() adds its own slash after the base. A setting made of slashes alone ends up
    // empty and gives the public service.
    while (chosen.endsWith(u'/'))
        chosen.chop(1);
    return chosen.isEmpty() ? publicService : chosen;
}

QString profile(TripMode mode)
{
    switch (mode) {
    case TripMode::bike:
        return u"routed-bike"_s;
    case TripMode::walk:
        return u"routed-foot"_s;
    case TripMode::car:
    case TripMode::transit:
    case TripMode::other:
        break;
    }
    return u"routed-car"_s;
}

std::optional<QUrl> requestUrl(const QString& base, const GeoPoint& from, const GeoPoint& to, TripMode mode)
{
    // Each pair is longitude first, the reverse of the usual spoken order. The mode changes only
    // the first path segment; "driving" stays the same for bike and foot.
    const QString text = QString::asprintf("%s/%s/route/v1/driving/%.6f,%.6f;%.6f,%.6f?overview=full&"
                                           "geometries=polyline",
                                           qUtf8Printable(base), qUtf8Printable(profile(mode)), from.lng,
                                           from.lat, to.lng, to.lat);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

// Reads only the first route and needs all three of its figures. The geometry stays encoded, in
// the polyline form the request asked for.
std::optional<Route> parse(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject answer = document.object();
    if (answer.value(u"code"_s) != QJsonValue(u"Ok"_s))
        return std::nullopt;
    const QJsonArray routes = answer.value(u"routes"_s).toArray();
    if (routes.isEmpty() || !routes.first().isObject())
        return std::nullopt;
    const QJsonObject first = routes.first().toObject();
    const std::optional<qint64> distance = wholeNumber(first.value(u"distance"_s));
    const std::optional<qint64> duration = wholeNumber(first.value(u"duration"_s));
    const QJsonValue geometry = first.value(u"geometry"_s);
    // A way of negative length or time is no route: the sheet falls back to the straight line.
    if (!distance || !duration || *distance < 0 || *duration < 0 || !geometry.isString() ||
        geometry.toString().isEmpty())
        return std::nullopt;
    return Route{*distance, *duration, geometry.toString()};
}

QCoro::Task<std::optional<Route>> route(GeoPoint from, GeoPoint to, TripMode mode,
                                        std::chrono::milliseconds limit)
{
    const std::optional<QUrl> url = requestUrl(serviceUrl(), from, to, mode);
    if (!url)
        co_return std::nullopt;
    QNetworkRequest request(*url);
    request.setRawHeader("User-Agent", NominatimLookup::userAgent().toUtf8());
    // Lives in the coroutine's frame, so it lasts through the wait; declared before the session
    // that uses it, it is destroyed after it.
    QNetworkAccessManager manager;
    const NetworkSession session(manager, NetworkSession::Limits{limit, limit, false});
    // An exception from the exchange becomes the same empty result as a bad status or an
    // unreadable answer, so callers have one case to handle.
    try {
        const HttpAnswer answer = co_await session.exchange(request, "GET", {});
        if (answer.status != 200)
            co_return std::nullopt;
        co_return parse(answer.body);
    } catch (...) {
        co_return std::nullopt;
    }
}

qint64 estimateM(const GeoPoint& from, const GeoPoint& to, const std::optional<Route>& road)
{
    if (road)
        return road->distanceM;
    // Adds 30 percent for the bends of a real road and rounds to the nearest metre: 1001 m in a
    // straight line gives 1301.3, thus 1301.
    return qint64(std::floor(Geo::haversineM(from, to) * 1.3 + 0.5));
}

} // namespace RoadRouter
