/*
 * Paints a team row by hand on top of a plain abstract button, which supplies clicking, keyboard
 * handling and focus. The paint order is selection frame, focus frame, avatar, the two text lines
 * and the mark at the right.
 */
#include "teams/views/TeamRowButton.h"

#include "platform/icons/Symbols.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QPainter>
#include <QPainterPath>

using namespace SymbolLiterals;

TeamRowButton::TeamRowButton(const QString& teamId, const QString& name, const QString& counts, bool selected,
                             QWidget* parent)
    : QAbstractButton(parent), m_teamId(teamId), m_counts(counts), m_selected(selected)
{
    // The name is kept as the button's own text, which paintEvent() reads back for the avatar
    // letter and the title. The selection is fixed at construction, so a new choice needs a new
    // row.
    setText(name);
    setAccessibleName(name);
    setAccessibleDescription(counts);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pointerCursor(this);
    followAppearance(this);
}

QSize TeamRowButton::sizeHint() const
{
    return {300, 46};
}

void TeamRowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half of the widest pen, 1.5, so the outline is not cut off at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(frame, 8, 8);
    if (m_selected) {
        painter.fillPath(shape, Theme::primary.withOpacity(0.08));
        painter.setPen(QPen(Theme::primary.withOpacity(0.4), 1.5));
        painter.drawPath(shape);
    }
    // Strokes the same path as the selection frame, so a selected row with focus shows both. No
    // brush is set yet at this point, so the inside is left untouched; the gradient brush has to
    // come later.
    if (hasFocus()) {
        painter.setPen(QPen(Theme::primary.withOpacity(0.6), 1, Qt::DotLine));
        painter.drawPath(shape);
    }

    // Centred vertically: at a height of 46 the circle starts at 8.
    const QRectF avatar(10, (height() - 30) / 2.0, 30, 30);
    QLinearGradient gradient(avatar.topLeft(), avatar.bottomRight());
    gradient.setColorAt(0, Theme::splashTop());
    gradient.setColorAt(1, Theme::splashBottom());
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(avatar);
    painter.setPen(Qt::white);
    painter.setFont(Theme::systemFont(13, QFont::Black));
    painter.drawText(avatar, Qt::AlignCenter, text().left(1).toUpper());

    const qreal textLeft = avatar.right() + 10;
    // Keeps 40 free at the right for the mark: in a row 300 wide the text starts at 50 and gets
    // 210. A longer name is cut with an ellipsis.
    const qreal textWidth = width() - textLeft - 40;
    painter.setPen(Theme::textPrimary());
    painter.setFont(Theme::systemFont(13, QFont::Bold));
    const QFontMetricsF nameMetrics(painter.font());
    painter.drawText(QRectF(textLeft, 8, textWidth, 17), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    painter.setPen(Theme::textMuted());
    painter.setFont(Theme::systemFont(11));
    painter.drawText(QRectF(textLeft, 25, textWidth, 14), Qt::AlignLeft | Qt::AlignVCenter, m_counts);

    const qreal mark = m_selected ? 14 : 10;
    // The right edge of the mark stays 10 from the border for both sizes; at a height of 46 the
    // check mark of 14 starts at 16.
    const QRectF markRect(width() - 10 - mark, (height() - mark) / 2.0, mark, mark);
    Symbols::paint(painter, m_selected ? "checkmark.circle.fill"_sym : "chevron.right"_sym, markRect,
                   m_selected ? Theme::primary() : Theme::textFaint());
}

#include "moc_TeamRowButton.cpp"
