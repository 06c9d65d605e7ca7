/*
 * Paints a push button entirely by itself, in place of the platform style. sizeHint() and
 * paintEvent() rely on the same padding, symbol size and spacing, so a change to one must be
 * matched in the other or the label no longer fits.
 */
#include "updater/views/UpdateButton.h"

#include "ui/PointerCursor.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal symbolSize = 11;
constexpr qreal spacing = 5;
constexpr qreal radius = 7;

} // namespace

UpdateButton::UpdateButton(SymbolName symbol, const QString& text, QMarginsF padding, QWidget* parent)
    : QPushButton(text, parent), m_symbol(symbol), m_padding(padding)
{
    setFont(Theme::systemFont(11, QFont::Bold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    pointerCursor(this);
}

QSize UpdateButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // With 10 of padding on each side and a label 80 wide, the width is 10 + 11 + 5 + 80 + 10 =
    // 116.
    return QSizeF(m_padding.left() + symbolSize + spacing + metrics.horizontalAdvance(text()) +
                      m_padding.right(),
                  m_padding.top() + std::max(symbolSize, metrics.height()) + m_padding.bottom())
        .toSize();
}

QSize UpdateButton::minimumSizeHint() const
{
    return sizeHint();
}

void UpdateButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect());
    QPainterPath outline;
    outline.addRoundedRect(shape, radius, radius);
    QLinearGradient fill(shape.topLeft(), shape.topRight());
    fill.setColorAt(0, Theme::primary());
    fill.setColorAt(1, Theme::primaryDeep());
    painter.fillPath(outline, fill);
    // A translucent black over the gradient darkens the button while it is pressed.
    if (isDown())
        painter.fillPath(outline, QColor(0, 0, 0, 40));
    if (hasFocus()) {
        painter.setPen(QPen(Theme::textPrimary(), 1.5));
        painter.drawPath(outline);
    }
    const QRectF content = shape.marginsRemoved(m_padding);
    const QRectF symbol(content.left(), content.center().y() - symbolSize / 2, symbolSize, symbolSize);
    Symbols::paint(painter, m_symbol, symbol, Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(font());
    // The label starts 11 + 5 = 16 to the right of the content's edge, just past the symbol and
    // its gap.
    painter.drawText(content.adjusted(symbolSize + spacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

#include "moc_UpdateButton.cpp"
