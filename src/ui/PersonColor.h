#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// A stable colour per person from a fixed palette of twelve, the same in light
// and dark, on every launch and every machine.
namespace PersonColor {

const QList<QColor>& palette();

// The FNV-1a hash (32 bits) of the key, lower-cased and trimmed of spaces and tabs.
quint32 hash(const QString& key);

// palette()[0] for no key or an empty key; else the colour at hash mod 12.
QColor color(const std::optional<QString>& key);

} // namespace PersonColor
