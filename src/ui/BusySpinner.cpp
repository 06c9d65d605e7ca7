#include "ui/BusySpinner.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

BusySpinner::BusySpinner(int side, QWidget* parent)
    : QWidget(parent), m_side(side), m_turn(new QVariantAnimation(this))
{
    setFixedSize(side, side);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(850);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_turn->stop();
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1.5, m_side / 7.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(Theme::primary.withOpacity(0.25), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Theme::primary(), pen, Qt::SolidLine, Qt::RoundCap));
    const int start = int(-m_turn->currentValue().toDouble() * 16);
    painter.drawArc(ring, start + 90 * 16, -100 * 16);
}
