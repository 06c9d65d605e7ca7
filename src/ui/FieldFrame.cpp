/*
 * Draws a control's frame and hands the painter back with the pen and brush it came with.
 */
#include "FieldFrame.h"

#include "Painting.h"
#include "Theme.h"

#include <QPainter>

void paintFieldFrame(QPainter& painter, const QRectF& bounds, qreal radius, bool focused,
                     const QColor& ground)
{
    const qreal lineWidth = focused ? 1.5 : 1.0;
    // Moving in by half the line width, 0.75 when focused, keeps the whole stroke inside the
    // bounds.
    const QPainterPath path = Painting::continuousRoundedRect(
        bounds.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2), radius);
    painter.save();
    if (ground.alpha() > 0)
        painter.fillPath(path, ground);
    painter.setPen(QPen(focused ? Theme::primary() : Theme::divider(), lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}
