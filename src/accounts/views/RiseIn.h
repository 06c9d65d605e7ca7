#pragma once

#include <QEasingCurve>
#include <QGraphicsEffect>

class QWidget;

// The entrance of the account screens' blocks: the block is drawn
// transparent and `distance` points below its place, and rises into place
// while it fades in. The layout never sees the movement.
class RiseEffect : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)

public:
    RiseEffect(qreal distance, QObject* parent = nullptr);

    // 0: hidden and low; 1: in place and opaque.
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    qreal distance() const { return m_distance; }

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_distance;
    qreal m_progress = 0;
};

namespace RiseIn {

// Puts `widget` in its hidden, lowered state.
RiseEffect* prepare(QWidget* widget, qreal distance);

// Lets a prepared widget rise after `delayMs`, over `durationMs`; the effect
// is taken off once the widget is in place.
void play(QWidget* widget, int delayMs, int durationMs, QEasingCurve curve = QEasingCurve::OutCubic);

} // namespace RiseIn
