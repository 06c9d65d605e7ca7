/*
 * Draws a clickable tile whose texts are child labels and whose ground and border are painted by
 * hand. m_current drives what changes: setCurrent() stores it, refresh() turns it into badge and
 * footer text, and paintEvent() into the border. The base button class supplies clicked(), also
 * for the keys handled here.
 */
#include "design/views/RouteTile.h"

#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace DesignWidgets;
using namespace SymbolLiterals;

RouteTile::RouteTile(const Content& content, QWidget* parent)
    : QAbstractButton(parent)
    , m_content(content)
    , m_badge(new QLabel)
    , m_footer(plainLabel(QString(), 11, QFont::DemiBold, Theme::primaryDeep))
{
    setFocusPolicy(Qt::StrongFocus);
    // The class gives the button no text of its own, as labels show it, so assistive tools need
    // the name and description set here.
    setAccessibleName(content.title);
    setAccessibleDescription(content.body);
    setMinimumHeight(minimumTileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pointerCursor(this);

    auto* header = new QHBoxLayout;
    header->addWidget(new GradientSymbol(content.symbol, 20));
    header->addStretch(1);
    header->addWidget(m_badge);

    QLabel* body = plainLabel(content.body, 11, QFont::Normal, Theme::textMuted, true);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(4);
    footer->addWidget(m_footer);
    footer->addWidget(new SymbolView("chevron.right"_sym, 9, Theme::primaryDeep));
    footer->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addLayout(header);
    column->addWidget(plainLabel(content.title, 14, QFont::Black, Theme::textPrimary));
    column->addWidget(body);
    // Spare height in a tall tile goes into this stretch, which keeps the footer at the bottom.
    column->addStretch(1);
    column->addSpacing(4);
    column->addLayout(footer);
    // refresh() is the callback because the badge's style sheet holds colours as text: a changed
    // theme reaches it only when the sheet is written again.
    followAppearance(this, [this] { refresh(); });
}

void RouteTile::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    refresh();
    // The labels repaint themselves, but the border colour comes from paintEvent() and needs this
    // call.
    update();
}

QString RouteTile::badgeText() const
{
    return m_current ? DesignTexts::tileCurrent.toString() : m_content.badge;
}

QString RouteTile::footerText() const
{
    return (m_current ? DesignTexts::tileRemake : DesignTexts::tileStart).toString();
}

void RouteTile::refresh()
{
    m_badge->setText(badgeText());
    // Left visible, an empty badge would still show its padding as a small coloured capsule.
    m_badge->setVisible(!badgeText().isEmpty());
    m_badge->setFont(Theme::systemFont(9, QFont::Black));
    m_badge->setStyleSheet(m_current
                               ? QStringLiteral("QLabel { color: white; background: %1; border-radius: 8px; "
                                                "padding: 3px 7px; }")
                                     .arg(Theme::success().name())
                               : QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; "
                                                "padding: 3px 6px; }")
                                     .arg(Theme::primaryDeep().name(), Theme::highlight().name()));
    m_footer->setText(footerText());
}

void RouteTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The widest pen is 2 and reaches one pixel to either side of the outline, so an inset of 1
    // keeps it inside.
    const QRectF shape = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPainterPath outline = Painting::continuousRoundedRect(shape, 12);
    painter.fillPath(outline, Theme::surface());
    if (m_current)
        painter.setPen(QPen(Theme::success(), 2));
    else if (hasFocus())
        painter.setPen(QPen(Theme::primary(), 2));
    else
        painter.setPen(QPen(Theme::divider(), 1));
    painter.drawPath(outline);
}

void RouteTile::keyPressEvent(QKeyEvent* event)
{
    // click() sends Return and Enter down the same path as the mouse; the base class gets the
    // other keys, Space among them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

#include "moc_RouteTile.cpp"
