/*
 * Builds, spaces, sends and reads one lookup of a map object. lookup() runs the steps in order:
 * request() makes the address and headers, the shared gate holds the call back, sendLookup() does
 * the exchange and answer() reads the list. A bad address, a failed exchange and an unusable
 * answer all come out as none, so callers need no error handling.
 */
#include "projects/NominatimLookup.h"

#include "records/Clock.h"
#include "records/UserDefaults.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString publicService = u"https://nominatim.openstreetmap.org"_s;
const QString productSite = u"https://vornelo.app"_s;

QCoro::Task<HttpAnswer> sendLookup(Supabase::PreparedRequest request)
{
    // An ephemeral session of its own: 6 seconds, no waiting for a network.
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    // Both statics are made at the first lookup and reused; the manager is a child of the
    // application object, which must therefore exist by then.
    static const NetworkSession session(
        *manager, NetworkSession::Limits{std::chrono::seconds(6), std::chrono::seconds(6), false});
    co_return co_await session.exchange(request.request, request.method, request.body);
}

} // namespace

namespace NominatimLookup {

std::chrono::milliseconds Gate::delay(const QDateTime& now, double minimumGap) const
{
    if (!m_last)
        return std::chrono::milliseconds(0);
    // With a gap of 1.0 and 400 ms since the last lookup, 1000 - 400 leaves 600 ms. Rounding up
    // keeps a fractional rest from ending the wait too early; a rest of zero or less means no
    // wait.
    const double left = minimumGap * 1000.0 - double(m_last->msecsTo(now));
    return std::chrono::milliseconds(left > 0 ? qint64(std::ceil(left)) : 0);
}

QCoro::Task<void> Gate::wait(double minimumGap)
{
    const std::chrono::milliseconds pause = delay(Clock::now(), minimumGap);
    if (pause.count() > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(pause);
        co_await timer;
    }
    // Taken again after the pause, because the next gap counts from the moment this lookup was let
    // through, not from when it asked.
    m_last = Clock::now();
}

Gate& gate()
{
    // One object for all callers; separate gates would not know of each other's lookups.
    static Gate shared;
    return shared;
}

QString serviceUrl()
{
    const QString chosen = UserDefaults::open().value(u"nominatim.url"_s).toString();
    return chosen.isEmpty() ? publicService : chosen;
}

QString userAgent(const std::optional<QString>& appVersion)
{
    // A version passed in wins over the application's; if the chosen one is empty, "dev" takes its
    // place.
    QString version = appVersion.value_or(QCoreApplication::applicationVersion());
    if (version.isEmpty())
        version = u"dev"_s;
    return u"Vornelo-Mac/"_s + version + u" (+"_s + productSite + u')';
}

std::optional<Supabase::PreparedRequest> request(const QString& osm, const std::optional<QString>& appVersion)
{
    // Escapes what would alter the query: "W12,N3" becomes "W12%2CN3", and an "&" cannot start
    // another parameter. The listed characters stay as they are.
    const QByteArray id = QUrl::toPercentEncoding(osm, "!*'()");
    const QUrl url(serviceUrl() + u"/lookup?osm_ids="_s + QString::fromLatin1(id) +
                       u"&extratags=1&addressdetails=1&format=json"_s,
                   QUrl::StrictMode);
    // A configured address without a scheme, such as "localhost/maps", still parses as a valid
    // relative URL, so scheme and host are checked separately.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    QNetworkRequest get(url);
    get.setRawHeader("User-Agent", userAgent(appVersion).toUtf8());
    get.setRawHeader("Accept-Language", "nl");
    get.setRawHeader("Accept", "application/json");
    return Supabase::PreparedRequest{get, "GET", {}};
}

std::optional<QJsonArray> answer(const HttpAnswer& reply)
{
    if (reply.status < 200 || reply.status > 299)
        return std::nullopt;
    // Malformed JSON gives a null document, which is no array, so it ends in the same none as an
    // object would.
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

QCoro::Task<std::optional<QJsonArray>> lookup(QString osm)
{
    const std::optional<Supabase::PreparedRequest> get = request(osm);
    // Leaves before the gate, so an unusable address neither waits nor delays the next lookup.
    if (!get)
        co_return std::nullopt;
    co_await gate().wait(1.0);
    try {
        const HttpAnswer reply = co_await sendLookup(*get);
        co_return answer(reply);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace NominatimLookup
