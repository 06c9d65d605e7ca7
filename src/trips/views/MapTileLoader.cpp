/*
 * Serves map tiles from memory and fetches those it lacks in the background. tile answers at once,
 * with an empty pixmap when the picture is not there yet, and calls request unless that tile is
 * already loading or pausing after a failure. A finished load emits tileArrived, and the owner is
 * expected to ask again then. failed sets the growing pauses between attempts.
 */
#include "trips/views/MapTileLoader.h"

#include "projects/NominatimLookup.h"
#include "records/Clock.h"
#include "trips/MapTiles.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Reaching this count starts a clean-up, but it is no hard limit: failures still in their pause
// are kept.
constexpr qsizetype failuresKept = 512;

} // namespace

MapTileLoader::MapTileLoader(QObject* parent) : MapTileLoader(Limits(), parent) {}

MapTileLoader::MapTileLoader(Limits limits, QObject* parent)
    : QObject(parent)
    , m_limits(limits)
    , m_network(new QNetworkAccessManager(this))
    , m_template(MapTiles::urlTemplate())
    , m_tiles(limits.memoryBytes)
{
    auto* cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                             QStringLiteral("/map-tiles"));
    cache->setMaximumCacheSize(qint64(100) * 1024 * 1024);
    m_network->setCache(cache);
    m_network->setTransferTimeout(15000);
    m_retry.setSingleShot(true);
    // The retry timer emits the same signal as an arrived tile, so a listener that redraws asks
    // for the failed tiles again.
    connect(&m_retry, &QTimer::timeout, this, &MapTileLoader::tileArrived);
}

QPixmap MapTileLoader::tile(int zoom, int x, int y)
{
    const QString key = QStringLiteral("%1/%2/%3").arg(zoom).arg(x).arg(y);
    // The cache owns the pixmap and may delete it on a later insert, so a copy is returned.
    if (const QPixmap* kept = m_tiles.object(key))
        return *kept;
    if (m_pending.contains(key))
        return {};
    const auto failure = m_failures.constFind(key);
    // The entry stays after its pause has ended, so that another failure doubles the pause instead
    // of starting over.
    if (failure != m_failures.cend() && Clock::now() < failure->retryAt)
        return {};
    request(key, zoom, x, y);
    return {};
}

void MapTileLoader::request(const QString& key, int zoom, int x, int y)
{
    const std::optional<QUrl> url = MapTiles::tileUrl(m_template, zoom, x, y);
    if (!url)
        return;
    // Marked before the request is sent, so repeated drawing does not fetch the same tile twice.
    m_pending.insert(key);
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::UserAgentHeader, NominatimLookup::userAgent());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // The reply belongs to the loader's network access, so it goes with the loader.
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        reply->deleteLater();
        // Cleared on success and failure alike, otherwise tile would return an empty pixmap for
        // this key without asking again.
        m_pending.remove(key);
        auto picture = std::make_unique<QPixmap>();
        if (reply->error() != QNetworkReply::NoError || !picture->loadFromData(reply->readAll()) ||
            picture->isNull()) {
            failed(key);
            return;
        }
        m_failures.remove(key);
        // The cost is the picture's size in memory: 256 by 256 pixels at 32 bits make 262144
        // bytes.
        const qint64 bytes = qint64(picture->width()) * picture->height() * std::max(1, picture->depth() / 8);
        // The cache takes ownership of the released pixmap.
        m_tiles.insert(key, picture.release(), bytes);
        emit tileArrived();
    });
}

void MapTileLoader::failed(const QString& key)
{
    // Failures whose pause is over are forgotten once many have gathered.
    if (m_failures.size() >= failuresKept) {
        const QDateTime now = Clock::now();
        m_failures.removeIf([&now](const auto& entry) { return entry.value().retryAt <= now; });
    }
    // A pause of zero marks a first failure. With a first pause of 2 s and a longest of 5 s, the
    // pauses would run 2, 4, 5, 5.
    Failure& failure = m_failures[key];
    failure.pauseMs =
        failure.pauseMs == 0 ? m_limits.firstRetryMs : std::min(m_limits.longestRetryMs, failure.pauseMs * 2);
    failure.retryAt = Clock::now().addMSecs(failure.pauseMs);
    // Draw again when the first pause ends, so the map asks for what it still lacks.
    if (!m_retry.isActive() || m_retry.remainingTime() > failure.pauseMs)
        m_retry.start(failure.pauseMs);
}

#include "moc_MapTileLoader.cpp"
