#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

class QNetworkAccessManager;

// Raster tiles of the map from the tile server of the setting, one request
// per tile, kept in memory for the loader's life and on disk under the
// user's cache folder (as long as the server's cache headers allow). A tile
// that fails is not asked for again by this loader; without a usable address
// no tile is asked for at all.
class MapTileLoader : public QObject
{
    Q_OBJECT

public:
    explicit MapTileLoader(QObject* parent = nullptr);

    // The tile when it has arrived, else a null pixmap (and the request starts).
    QPixmap tile(int zoom, int x, int y);
    bool enabled() const { return !m_template.isEmpty(); }

signals:
    void tileArrived();

private:
    QNetworkAccessManager* m_network;
    QString m_template;
    QHash<QString, QPixmap> m_tiles;
    QSet<QString> m_asked;
};
