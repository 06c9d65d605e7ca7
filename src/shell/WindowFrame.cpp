#include "shell/WindowFrame.h"

#include <QStringList>

#include <algorithm>

namespace WindowFrame {

namespace {

QRect centred(QSize size, const QRect& area)
{
    const QSize shown = size.boundedTo(area.size());
    return QRect(area.x() + (area.width() - shown.width()) / 2,
                 area.y() + (area.height() - shown.height()) / 2, shown.width(), shown.height());
}

// A saved frame on the area it overlaps most: no larger than that area, its top inside it.
QRect reachableFrame(QRect frame, const QRect& area)
{
    frame.setSize(frame.size().boundedTo(area.size()));
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame;
}

qint64 frameOverlap(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QRect restored(const std::optional<QRect>& saved, const QList<QRect>& screenAreas, const QRect& primaryArea)
{
    if (!saved || !saved->isValid())
        return centred(defaultSize, primaryArea);
    if (screenAreas.isEmpty())
        return *saved;
    const auto most =
        std::max_element(screenAreas.cbegin(), screenAreas.cend(), [&](const QRect& a, const QRect& b) {
            return frameOverlap(a, *saved) < frameOverlap(b, *saved);
        });
    return frameOverlap(*most, *saved) > 0 ? reachableFrame(*saved, *most)
                                           : centred(fallbackSize, primaryArea);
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
