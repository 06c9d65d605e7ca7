/*
 * Builds the labels, margin-free layouts and styled buttons that other widgets are put together
 * from, and implements a button painted by hand from a symbol and an optional text. The helpers
 * return new objects that belong to the given parent or, without one, to the layout or widget they
 * are later added to. SymbolButton's setters store a value and then ask for a repaint, a new
 * layout or both, depending on what the value affects.
 */
#include "tasks/views/ViewKit.h"

#include "ui/ButtonStyles.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace ViewKit {

QLabel* label(const QString& text, qreal pixels, QFont::Weight weight, const ThemeColor& color,
              QWidget* parent)
{
    auto* shown = new QLabel(text, parent);
    applyTextStyle(shown, Theme::systemFont(pixels, weight), color);
    // Text such as "<b>" is shown as typed; QLabel would otherwise guess whether it is rich text.
    shown->setTextFormat(Qt::PlainText);
    return shown;
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    // The capitals are stored in the label, so its text() returns them and not the string passed
    // in.
    return label(text.toUpper(), 11, QFont::DemiBold, Theme::textMuted, parent);
}

QHBoxLayout* row(int spacing, QWidget* parent)
{
    // Given a parent, this becomes that widget's own layout; without one it has to be added to
    // another layout.
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* column(int spacing, QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QPushButton* ghostButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    GhostButtonStyle::apply(button);
    return button;
}

QPushButton* primaryButton(const QString& text, std::optional<SymbolName> symbol, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    if (symbol)
        button->setIcon(Symbols::icon(*symbol, Qt::white));
    PrimaryButtonStyle::apply(button);
    return button;
}

} // namespace ViewKit

SymbolButton::SymbolButton(SymbolName symbol, qreal symbolSize, const ThemeColor& color,
                           const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_symbolSize(symbolSize), m_color(color)
{
    setAccessibleName(accessibleName);
    // Reached with Tab; a click does not take the focus (nor draw the ring).
    setFocusPolicy(Qt::TabFocus);
    pointerCursor(this);
    followAppearance(this);
}

void SymbolButton::setSymbol(SymbolName symbol, const ThemeColor& color)
{
    m_symbol = symbol;
    m_color = color;
    // The symbol's size stays the same, so a repaint is enough.
    update();
}

void SymbolButton::setLabel(const QString& text, const QFont& font)
{
    setText(text);
    m_font = font;
    // The text and its font enter sizeHint, so the layout has to ask again.
    updateGeometry();
    update();
}

void SymbolButton::setHitSize(QSize size)
{
    m_hitSize = size;
    updateGeometry();
}

QSize SymbolButton::sizeHint() const
{
    // Has to match the spacing in paintEvent: 2 pixels at each side and 4 between symbol and text.
    // A symbol of 13.5 counts as 14 and gives 18 by 18; a text 40 wide makes the width 18 + 4 + 40
    // = 62.
    const int symbol = int(std::ceil(m_symbolSize));
    QSize size(symbol + 4, symbol + 4);
    if (!text().isEmpty()) {
        const QFontMetrics metrics(m_font);
        size.setWidth(size.width() + 4 + metrics.horizontalAdvance(text()));
        size.setHeight(std::max(size.height(), metrics.height() + 4));
    }
    // Until setHitSize is called m_hitSize is an invalid QSize of -1 by -1, which enlarges
    // nothing.
    return size.expandedTo(m_hitSize);
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QColor color = isDown() ? m_color.withOpacity(0.7) : m_color();
    // Alone, the symbol is centred in the whole target; with a text it moves to the left edge.
    const qreal left = text().isEmpty() ? (width() - m_symbolSize) / 2 : 2;
    const QRectF symbolBox(left, (height() - m_symbolSize) / 2, m_symbolSize, m_symbolSize);
    Symbols::paint(painter, m_symbol, symbolBox, color);
    if (!text().isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(color);
        const QRectF textBox(symbolBox.right() + 4, 0, width() - symbolBox.right() - 4, height());
        // A button narrower than its hint shortens the text with an ellipsis.
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetrics(m_font).elidedText(text(), Qt::ElideRight, int(textBox.width())));
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::primarySoft(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Painting::continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6));
    }
}

#include "moc_ViewKit.cpp"
