#include "invoices/views/PreviewSpinner.h"

#include "ui/Theme.h"

#include <QPainter>

PreviewSpinner::PreviewSpinner(int diameter, QWidget* parent) : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn.setInterval(40);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void PreviewSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(2.0, width() / 10.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(Theme::divider(), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Theme::primary(), pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

void PreviewSpinner::showEvent(QShowEvent*)
{
    m_turn.start();
}

void PreviewSpinner::hideEvent(QHideEvent*)
{
    m_turn.stop();
}
