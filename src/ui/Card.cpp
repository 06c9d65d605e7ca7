/*
 * Wraps one content widget in a painted frame. The layout margins and cardRect() both build on
 * shadowRoom(), so the content stays `padding` inside the painted edge.
 */
#include "Card.h"

#include "Painting.h"
#include "Theme.h"
#include "ThemeFollower.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal shadowRadius = 6;
constexpr QPointF shadowOffset{0, 2};

QMargins shadowRoom()
{
    // Rounded to whole numbers here, so that the integer layout margins and the painted card agree
    // exactly.
    return Painting::shadowMargins(shadowRadius, shadowOffset).toMargins();
}

} // namespace

Card::Card(QWidget* content, bool tinted, QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_tinted(tinted)
{
    const QMargins room = shadowRoom();
    const int inner = int(padding);
    m_layout->setContentsMargins(room.left() + inner, room.top() + inner, room.right() + inner,
                                 room.bottom() + inner);
    setContent(content);
    followAppearance(this);
}

void Card::setContent(QWidget* content)
{
    // Without this check, setting the same widget again would delete it and then add it back.
    if (content == m_content) {
        return;
    }
    // m_content turns null if the widget was destroyed elsewhere, and deleting null does nothing.
    delete m_content;
    m_content = content;
    if (content) {
        m_layout->addWidget(content);
    }
}

void Card::setTinted(bool tinted)
{
    if (tinted != m_tinted) {
        m_tinted = tinted;
        update();
    }
}

QRectF Card::cardRect() const
{
    return QRectF(rect()).marginsRemoved(shadowRoom().toMarginsF());
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    Painting::paintRoundedRectShadow(painter, card, cornerRadius, Theme::warmShadow(), shadowRadius,
                                     shadowOffset);
    painter.fillPath(Painting::roundedRect(card, cornerRadius),
                     m_tinted ? Theme::surfaceWarm() : Theme::surface());
    painter.setPen(QPen(Theme::divider(), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-unit inset keeps the 1-wide outline within the card's edge.
    painter.drawPath(Painting::continuousRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius));
}

#include "moc_Card.cpp"
