/*
 * Draws the card shown under the pointer during a drag and can turn it into a pixmap without
 * showing a window. The constructor fixes the size from sizeHint, picture renders a temporary
 * widget of that size, and paintEvent lays out the same paddings again. Both sides must use the
 * same constants, font and shadow margins, or the title would be cut too early or overflow.
 */
#include "tasks/views/TaskDragPreview.h"

#include "platform/icons/Symbols.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

#include <cmath>

using namespace SymbolLiterals;

namespace {

constexpr qreal horizontalPadding = 12;
constexpr qreal verticalPadding = 7;
constexpr qreal symbolSize = 14;
constexpr qreal gap = 8;
constexpr qreal shadowRadius = 4;
constexpr QPointF shadowOffset{0, 2};

QFont titleFont()
{
    return Theme::systemFont(13, QFont::Medium);
}

QMarginsF shadowRoom()
{
    return Painting::shadowMargins(shadowRadius, shadowOffset);
}

} // namespace

TaskDragPreview::TaskDragPreview(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

// A title 100 wide in a font 16 high gives 24 + 14 + 8 + 100 = 146 by 14 + 16 = 30, plus the
// shadow margins, rounded up. The width limit includes those margins.
QSize TaskDragPreview::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    const QMarginsF room = shadowRoom();
    const qreal width = 2 * horizontalPadding + symbolSize + gap + metrics.horizontalAdvance(m_title) +
                        room.left() + room.right();
    const qreal height =
        2 * verticalPadding + std::max(symbolSize, metrics.height()) + room.top() + room.bottom();
    return QSize(std::min(maximumWidth, int(std::ceil(width))), int(std::ceil(height)));
}

QPixmap TaskDragPreview::picture(const QString& title, qreal devicePixelRatio)
{
    TaskDragPreview preview(title);
    QPixmap pixmap(preview.size() * devicePixelRatio);
    // Set before rendering so that painting stays in logical units: a 200 by 40 card at ratio 2
    // fills 400 by 80 pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    // Without the DrawWindowBackground flag the corners and shadow margins stay transparent.
    preview.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap;
}

void TaskDragPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(shadowRoom());
    const QPainterPath shape = Painting::continuousRoundedRect(box, 8);
    Painting::paintShadow(painter, shape, Theme::warmShadow(), shadowRadius, shadowOffset);
    painter.fillPath(shape, Theme::surface());
    painter.strokePath(shape, QPen(Theme::primary(), 1.5));
    const qreal left = box.left() + horizontalPadding;
    Symbols::paint(painter, "line.3.horizontal"_sym,
                   QRectF(left, box.center().y() - symbolSize / 2, symbolSize, symbolSize),
                   Theme::primaryDeep());
    const QRectF text(left + symbolSize + gap, box.top(),
                      box.right() - horizontalPadding - left - symbolSize - gap, box.height());
    painter.setFont(titleFont());
    painter.setPen(Theme::textPrimary());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(titleFont()).elidedText(m_title, Qt::ElideRight, text.width()));
}

#include "moc_TaskDragPreview.cpp"
