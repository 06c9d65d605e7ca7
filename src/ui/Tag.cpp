/*
 * Draws a short label on a capsule of its own tint. The size comes from the label and one shared
 * font, and the tint is resolved while painting.
 */
#include "Tag.h"

#include "Painting.h"
#include "ThemeFollower.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal horizontalPadding = 7;
constexpr qreal verticalPadding = 2;
constexpr qreal backgroundOpacity = 0.14;

QFont tagFont()
{
    return Theme::systemFont(10, QFont::Bold);
}

} // namespace

Tag::Tag(const QString& label, const ThemeColor& tint, QWidget* parent)
    : QWidget(parent), m_label(label), m_tint(tint)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followAppearance(this);
}

void Tag::setLabel(const QString& label)
{
    m_label = label;
    // Another label can need another width, so the layout has to ask for the size again; a new
    // tint only needs a repaint.
    updateGeometry();
    update();
}

void Tag::setTint(const ThemeColor& tint)
{
    m_tint = tint;
    update();
}

QSize Tag::sizeHint() const
{
    const QFontMetricsF metrics(tagFont());
    // Rounded up so the text is not cut: a label 20.3 wide gives 20.3 + 14 = 34.3, hence 35.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_label) + 2 * horizontalPadding)),
                 int(std::ceil(metrics.height() + 2 * verticalPadding)));
}

void Tag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = rect();
    painter.fillPath(Painting::continuousRoundedRect(shape, shape.height() / 2),
                     m_tint.withOpacity(backgroundOpacity));
    painter.setFont(tagFont());
    painter.setPen(m_tint());
    painter.drawText(shape, Qt::AlignCenter | Qt::TextSingleLine, m_label);
}

#include "moc_Tag.cpp"
