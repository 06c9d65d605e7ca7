#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where the map's raster tiles come from: the setting "map.tiles.url", a
// template with "{z}", "{x}" and "{y}", else the public OpenStreetMap tiles.
// An empty setting turns tiles off; the map then draws a plain background.
namespace MapTiles {

inline constexpr const char* settingKey = "map.tiles.url";
inline constexpr int tileSize = 256;
inline constexpr int maxZoom = 19;

QString urlTemplate();
void setUrlTemplate(const QString& text);

// The address of one tile; none when tiles are off, the template is no
// http(s) address or the tile lies outside the world at that zoom.
std::optional<QUrl> tileUrl(const QString& urlTemplate, int zoom, int x, int y);

} // namespace MapTiles
