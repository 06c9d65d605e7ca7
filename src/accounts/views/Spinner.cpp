/*
 * Draws a 270-degree arc whose start angle follows a looping animation; the animation runs from
 * show to hide, so a hidden spinner asks for no repaints.
 */
#include "accounts/views/Spinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

Spinner::Spinner(const QColor& color, qreal size, QWidget* parent)
    : QWidget(parent), m_color(color), m_size(size), m_turn(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

QSize Spinner::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line is an eighth of the size but at least 1.5, so size 14 gives 1.75 and sizes under 12
    // get the minimum.
    const qreal line = std::max(1.5, m_size / 8);
    const QRectF box = QRectF(rect()).adjusted(line, line, -line, -line);
    painter.setPen(QPen(m_color, line, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts sixteenths of a degree counter-clockwise, so the minus sign makes the arc
    // turn clockwise.
    painter.drawArc(box, int(-m_angle * 16), 270 * 16);
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_turn->stop();
}
