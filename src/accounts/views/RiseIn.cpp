/*
 * Fades a widget in while lifting it to its place, by means of a graphics effect that leaves its
 * geometry alone. prepare() must come first: it installs the effect at progress 0, and play()
 * returns without doing anything if it finds none.
 */
#include "accounts/views/RiseIn.h"

#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

RiseEffect::RiseEffect(qreal distance, QObject* parent) : QGraphicsEffect(parent), m_distance(distance) {}

void RiseEffect::setProgress(qreal progress)
{
    m_progress = progress;
    update();
}

QRectF RiseEffect::boundingRectFor(const QRectF& rect) const
{
    // Covers the lowest position at every progress, so the bounds stay the same throughout the
    // animation.
    return rect.adjusted(0, 0, 0, m_distance);
}

void RiseEffect::draw(QPainter* painter)
{
    if (m_progress >= 1) {
        drawSource(painter);
        return;
    }
    if (m_progress <= 0)
        return;
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->save();
    painter->setOpacity(painter->opacity() * m_progress);
    // With a distance of 20 and progress 0.25 the picture is drawn 15 low at a quarter of the
    // opacity.
    painter->drawPixmap(QPointF(offset) + QPointF(0, m_distance * (1 - m_progress)), picture);
    painter->restore();
}

namespace RiseIn {

RiseEffect* prepare(QWidget* widget, qreal distance)
{
    auto* effect = new RiseEffect(distance);
    widget->setGraphicsEffect(effect);
    return effect;
}

void play(QWidget* widget, int delayMs, int durationMs, QEasingCurve curve)
{
    auto* effect = qobject_cast<RiseEffect*>(widget->graphicsEffect());
    if (!effect)
        return;
    // The effect owns the animation, and the delay timer is bound to the animation, so removing
    // the effect early also cancels a pending start.
    auto* rise = new QPropertyAnimation(effect, "progress", effect);
    rise->setStartValue(0.0);
    rise->setEndValue(1.0);
    rise->setDuration(durationMs);
    rise->setEasingCurve(curve);
    QPointer<QWidget> target(widget);
    QObject::connect(rise, &QPropertyAnimation::finished, widget, [target] {
        if (target)
            target->setGraphicsEffect(nullptr);
    });
    QTimer::singleShot(delayMs, rise, [rise] { rise->start(); });
}

} // namespace RiseIn

#include "moc_RiseIn.cpp"
