/*
 * Reads and stores the tile address template and fills it in for one tile.
 */
#include "trips/MapTiles.h"

#include "records/UserDefaults.h"

using namespace Qt::StringLiterals;

namespace MapTiles {

QString urlTemplate()
{
    const QVariant stored = UserDefaults::open().value(QString::fromLatin1(settingKey));
    // A setting never stored gives the default; a stored empty text is valid and stays empty,
    // which turns tiles off.
    if (!stored.isValid())
        return u"https://tile.openstreetmap.org/{z}/{x}/{y}.png"_s;
    return stored.toString().trimmed();
}

void setUrlTemplate(const QString& text)
{
    UserDefaults::open().setValue(QString::fromLatin1(settingKey), text);
}

std::optional<QUrl> tileUrl(const QString& urlTemplate, int zoom, int x, int y)
{
    if (urlTemplate.isEmpty() || zoom < 0 || zoom > maxZoom)
        return std::nullopt;
    // At zoom 3 there are 8 tiles a side, numbered 0 to 7. The zoom check above keeps the shift
    // within an int.
    const int count = 1 << zoom;
    if (x < 0 || y < 0 || x >= count || y >= count)
        return std::nullopt;
    QString text = urlTemplate;
    text.replace(u"{z}"_s, QString::number(zoom));
    text.replace(u"{x}"_s, QString::number(x));
    text.replace(u"{y}"_s, QString::number(y));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"https"_s && url.scheme() != u"http"_s) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace MapTiles
