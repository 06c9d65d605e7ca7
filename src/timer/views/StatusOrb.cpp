/*
 * Paints a two-state mark from a single flag; setRunning asks for a repaint only on a real change,
 * so repeated calls cost little.
 */
#include "timer/views/StatusOrb.h"

#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QPainter>

StatusOrb::StatusOrb(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    followAppearance(this);
}

void StatusOrb::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    update();
}

void StatusOrb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_running ? Theme::success() : Theme::textFaint.withOpacity(0.5));
    painter.drawEllipse(centre, 5, 5);
    if (m_running) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::success.withOpacity(0.4), 2));
        // Radius 8 plus half of the 2 px pen reaches 9, exactly half the 18 px side.
        painter.drawEllipse(centre, 8, 8);
    }
}

#include "moc_StatusOrb.cpp"
