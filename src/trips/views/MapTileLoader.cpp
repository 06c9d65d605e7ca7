#include "trips/views/MapTileLoader.h"

#include "projects/NominatimLookup.h"
#include "trips/MapTiles.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>

MapTileLoader::MapTileLoader(QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_template(MapTiles::urlTemplate())
{
    auto* cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                             QStringLiteral("/map-tiles"));
    cache->setMaximumCacheSize(qint64(100) * 1024 * 1024);
    m_network->setCache(cache);
    m_network->setTransferTimeout(15000);
}

QPixmap MapTileLoader::tile(int zoom, int x, int y)
{
    const QString key = QStringLiteral("%1/%2/%3").arg(zoom).arg(x).arg(y);
    auto found = m_tiles.constFind(key);
    if (found != m_tiles.cend())
        return *found;
    if (m_asked.contains(key))
        return {};
    m_asked.insert(key);
    const std::optional<QUrl> url = MapTiles::tileUrl(m_template, zoom, x, y);
    if (!url)
        return {};
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::UserAgentHeader, NominatimLookup::userAgent());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // The reply belongs to the loader's network access, so it goes with the loader.
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        QPixmap picture;
        if (!picture.loadFromData(reply->readAll()) || picture.isNull())
            return;
        m_tiles.insert(key, picture);
        emit tileArrived();
    });
    return {};
}
