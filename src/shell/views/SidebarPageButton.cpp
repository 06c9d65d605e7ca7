/*
 * A checkable button that paints itself whole: ground, focus ring, symbol circle and two lines of
 * text. The checked state picks the colours, and the focus handlers record how the focus arrived
 * so that paintEvent can decide on the ring. sizeHint and paintEvent build on the same fonts and
 * circle size, so they have to change together.
 */
#include "shell/views/SidebarPageButton.h"

#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr qreal circle = 26;
constexpr qreal inset = 10;
constexpr qreal gap = 10;

QFont titleFont()
{
    return Theme::systemFont(13, QFont::DemiBold);
}
QFont subtitleFont()
{
    return Theme::systemFont(11);
}

} // namespace

SidebarPageButton::SidebarPageButton(const QString& title, const QString& subtitle, SymbolName symbol,
                                     QWidget* parent)
    : QAbstractButton(parent), m_subtitle(subtitle), m_symbol(symbol)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    // Has Qt repaint the button as the pointer enters and leaves, which the underMouse() test in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pointerCursor(this);
    followAppearance(this);
}

QSize SidebarPageButton::sizeHint() const
{
    // The taller of the circle and the two lines, with 1 between them, sets the height. Lines of
    // 16 and 13 make 30, so the row is 44 high; lines shorter than the circle give 26 + 14 = 40.
    const qreal text = QFontMetricsF(titleFont()).height() + 1 + QFontMetricsF(subtitleFont()).height();
    return QSize(200, int(std::max(circle, text) + 14));
}

void SidebarPageButton::keyPressEvent(QKeyEvent* event)
{
    // The base class handles Space; this adds Return and Enter. click() goes the same way as a
    // mouse click, toggling the check and emitting the signals.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SidebarPageButton::focusInEvent(QFocusEvent* event)
{
    // Focus by mouse or from a window becoming active gives no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SidebarPageButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void SidebarPageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(4, 1, -4, -1);
    const bool selected = isChecked();
    // Checked wins over hover, so a selected row keeps its ground under the pointer.
    if (selected)
        painter.fillPath(Painting::continuousRoundedRect(area, 8), Theme::highlight());
    else if (underMouse())
        painter.fillPath(Painting::continuousRoundedRect(area, 8), Theme::surfaceRecessed());
    if (hasFocus() && m_keyboardFocus) {
        painter.setPen(QPen(Theme::primary.withOpacity(0.6), 1.5));
        // Inset by half the pen's width of 1.5, so the stroke stays within the ground's edge. The
        // painter has no brush yet, so only the outline is drawn.
        painter.drawPath(Painting::continuousRoundedRect(area.adjusted(0.75, 0.75, -0.75, -0.75), 8));
    }

    // The area already starts 4 in from the edge, so taking 4 off the inset puts the circle 10
    // from the button's edge.
    const QRectF box(area.left() + inset - 4, area.center().y() - circle / 2, circle, circle);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, selected ? Theme::primary() : Theme::primarySoft.withOpacity(0.7));
    gradient.setColorAt(1, selected ? Theme::primaryDeep() : Theme::primary.withOpacity(0.25));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(box);
    // The symbol gets the middle 12 of the circle's 26.
    Symbols::paint(painter, m_symbol, box.adjusted(7, 7, -7, -7),
                   selected ? QColor(Qt::white) : Theme::primaryDeep());

    const qreal left = box.right() + gap;
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF subtitleMetrics(subtitleFont());
    // At a width of 200 the area ends at 196, the circle spans 10 to 36 and the text starts at 46,
    // leaving 196 - 46 - 4 = 146.
    const qreal width = area.right() - left - 4;
    const qreal top = area.center().y() - (titleMetrics.height() + 1 + subtitleMetrics.height()) / 2;
    painter.setFont(titleFont());
    painter.setPen(Theme::textPrimary());
    painter.drawText(QRectF(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
                     titleMetrics.elidedText(text(), Qt::ElideRight, width));
    painter.setFont(subtitleFont());
    painter.setPen(Theme::textMuted());
    painter.drawText(QRectF(left, top + titleMetrics.height() + 1, width, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::TextSingleLine,
                     subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, width));
}

#include "moc_SidebarPageButton.cpp"
