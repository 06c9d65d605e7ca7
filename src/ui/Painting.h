#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPainterPath>

class QPainter;

// Shapes and effects shared by the controls' painting.
namespace Painting {

// A rounded rectangle with continuous (smoothly curving) corners. A radius of
// half the shorter side or more gives a capsule.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

// A rounded rectangle with circular corners, the radius limited to half the
// shorter side.
QPainterPath roundedRect(const QRectF& rect, qreal radius);

// A soft shadow of `shape` in `color`, blurred by `radius` and moved by
// `offset`, painted below whatever is painted next.
void paintShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius,
                 const QPointF& offset);

// The same for a rectangle with rounded corners of `cornerRadius`: only a
// picture of its corners and edges is blurred and the rest is stretched, so
// that a long card's shadow costs what a short one's does.
void paintRoundedRectShadow(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color,
                            qreal radius, const QPointF& offset);

// The room around a shape that its shadow needs.
QMarginsF shadowMargins(qreal radius, const QPointF& offset);

} // namespace Painting
