#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The frame of a field or pick-one control inside `bounds`: its continuous
// rounded shape filled with `ground` (nothing when transparent), then
// outlined 1.5 points wide in the accent colour while the control shows
// focus, else 1 point wide in the divider colour.
void paintFieldFrame(QPainter& painter, const QRectF& bounds, qreal radius, bool focused,
                     const QColor& ground);
