#include "shell/WindowFrame.h"

#include <QStringList>

#include <algorithm>

namespace WindowFrame {

namespace {

QRect centred(QSize size, const QRect& area)
{
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

} // namespace

QRect restored(const std::optional<QRect>& saved, const QList<QRect>& screenAreas, const QRect& primaryArea)
{
    if (!saved || !saved->isValid())
        return centred(defaultSize, primaryArea);
    if (screenAreas.isEmpty())
        return *saved;
    const bool touches = std::any_of(screenAreas.cbegin(), screenAreas.cend(),
                                     [&](const QRect& area) { return area.intersects(*saved); });
    return touches ? *saved : centred(fallbackSize, primaryArea);
}

QString toText(const QRect& frame)
{
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> fromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int index = 0; index < 4; ++index) {
        bool ok = false;
        values[index] = parts.at(index).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect frame(values[0], values[1], values[2], values[3]);
    return frame.isValid() ? std::optional(frame) : std::nullopt;
}

} // namespace WindowFrame
