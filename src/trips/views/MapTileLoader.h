#pragma once

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;

// Raster tiles of the map from the tile server of the setting, one request
// per tile, on disk under the user's cache folder (as long as the server's
// cache headers allow) and in memory up to a budget, the least recently drawn
// tile going first. A tile that failed is asked for again after a pause that
// doubles with each failure of that tile; without a usable address no tile is
// asked for at all.
class MapTileLoader : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // The memory the tiles kept may take, in bytes of their pictures.
        qint64 memoryBytes = qint64(48) * 1024 * 1024;
        // The pause before a failed tile is asked for again, and its longest.
        int firstRetryMs = 30'000;
        int longestRetryMs = 10 * 60'000;
    };

    explicit MapTileLoader(QObject* parent = nullptr);
    MapTileLoader(Limits limits, QObject* parent = nullptr);

    // The tile when it has arrived, else a null pixmap (and the request
    // starts, unless it runs or the tile failed less than its pause ago).
    QPixmap tile(int zoom, int x, int y);
    bool enabled() const { return !m_template.isEmpty(); }

    // What the memory holds: tiles and the bytes of their pictures.
    int keptTiles() const { return m_tiles.count(); }
    qint64 keptBytes() const { return m_tiles.totalCost(); }
    qsizetype requestsRunning() const { return m_pending.size(); }

signals:
    // A tile arrived, or a failed tile may be asked for again: draw anew.
    void tileArrived();

private:
    struct Failure
    {
        QDateTime retryAt;
        int pauseMs = 0;
    };

    void request(const QString& key, int zoom, int x, int y);
    void failed(const QString& key);

    Limits m_limits;
    QNetworkAccessManager* m_network;
    QString m_template;
    // Each tile costs the bytes of its picture.
    QCache<QString, QPixmap> m_tiles;
    QSet<QString> m_pending;
    QHash<QString, Failure> m_failures;
    QTimer m_retry;
};
