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

// A saved frame on the area it overlaps most: no larger than that area, its
// top inside it, and wholly inside it when `whole`.
QRect reachableFrame(QRect frame, const QRect& area, bool whole)
{
    frame.setSize(frame.size().boundedTo(area.size()));
    if (whole) {
        frame.moveRight(std::min(frame.right(), area.right()));
        frame.moveBottom(std::min(frame.bottom(), area.bottom()));
        frame.moveLeft(std::max(frame.left(), area.left()));
    }
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame;
}

QString rectText(const QRect& rect)
{
    return QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

qint64 frameOverlap(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QRect restored(const std::optional<Saved>& saved, const QList<QRect>& screenAreas, const QRect& primaryArea)
{
    if (!saved || !saved->frame.isValid())
        return centred(defaultSize, primaryArea);
    const QRect& frame = saved->frame;
    if (screenAreas.isEmpty())
        return frame;
    const auto most =
        std::max_element(screenAreas.cbegin(), screenAreas.cend(), [&](const QRect& a, const QRect& b) {
            return frameOverlap(a, frame) < frameOverlap(b, frame);
        });
    return frameOverlap(*most, frame) > 0 ? reachableFrame(frame, *most, saved->wasWhollyOnItsScreen())
                                          : centred(fallbackSize, primaryArea);
}

QString toText(const QRect& frame, const QRect& screenArea)
{
    return rectText(frame) + QLatin1Char(' ') + rectText(screenArea);
}

std::optional<Saved> fromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4 && parts.size() != 8)
        return std::nullopt;
    int values[8];
    for (int index = 0; index < parts.size(); ++index) {
        bool ok = false;
        values[index] = parts.at(index).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect frame(values[0], values[1], values[2], values[3]);
    if (!frame.isValid())
        return std::nullopt;
    if (parts.size() == 4)
        return Saved{frame, std::nullopt};
    const QRect area(values[4], values[5], values[6], values[7]);
    return Saved{frame, area.isValid() ? std::optional(area) : std::nullopt};
}

} // namespace WindowFrame
