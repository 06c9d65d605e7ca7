#include "brief/views/ButtonSpinner.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVariantAnimation>

namespace {

constexpr int side = 32;
constexpr int turnMs = 900;

} // namespace

ButtonSpinner::ButtonSpinner(QPushButton* button)
    : QObject(button), m_button(button), m_turn(new QVariantAnimation(this))
{
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(turnMs);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { drawAt(value.toReal()); });
}

void ButtonSpinner::setSpinning(bool spinning)
{
    if (spinning == this->spinning())
        return;
    if (spinning) {
        drawAt(0);
        m_turn->start();
    } else {
        m_turn->stop();
        m_button->setIcon(QIcon());
    }
}

bool ButtonSpinner::spinning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

void ButtonSpinner::drawAt(qreal degrees)
{
    QPixmap frame(side, side);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    // A three-quarter arc; Qt counts sixteenths of a degree, counter-clockwise.
    painter.drawArc(QRectF(3, 3, side - 6, side - 6), int(-degrees * 16), 270 * 16);
    painter.end();
    m_button->setIcon(QIcon(frame));
}

#include "moc_ButtonSpinner.cpp"
