/*
 * Runs an endless animation from 0 to 360 degrees and repaints the arc at each step. Showing the
 * widget starts the animation and hiding it stops it, so a hidden spinner causes no repaints.
 */
#include "ui/BusySpinner.h"

#include "ui/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

BusySpinner::BusySpinner(int side, Shape shape, QColor colour, QWidget* parent)
    : QWidget(parent), m_side(side), m_shape(shape), m_colour(colour), m_turn(new QVariantAnimation(this))
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
    const QColor colour = m_colour.isValid() ? m_colour : Theme::primary();
    const bool ring = m_shape == Shape::Ring;
    const qreal pen = std::max(1.5, m_side / (ring ? 7.0 : 8.0));
    // Insetting by a full pen width keeps the stroke, which reaches half a pen beyond the box,
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    if (ring) {
        QColor track = colour;
        track.setAlphaF(colour.alphaF() * 0.25);
        painter.setPen(QPen(track, pen));
        painter.drawEllipse(box);
    }
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
    // minus sign turns the arc clockwise from the top: at 90 degrees, -1440 + 1440 = 0, three
    // o'clock.
    const int start = int(-m_turn->currentValue().toDouble() * 16);
    painter.drawArc(box, start + 90 * 16, (ring ? -100 : 270) * 16);
}

#include "moc_BusySpinner.cpp"
