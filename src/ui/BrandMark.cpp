/*
 * Paints a clock-like glyph, on a gradient tile unless only the glyph is wanted, at any size. The
 * shapes are given in units of a square designGrid wide and scaled to the canvas. The paint method
 * works from its arguments alone and draws no shadow; the widget's paint event adds that
 * underneath. The size hint grows by the shadow's room and the mark is inset by the same room, so
 * both depend on the size and the glyph-only choice.
 */
#include "BrandMark.h"

#include "Painting.h"
#include "Theme.h"
#include "ThemeFollower.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

constexpr QColor tileShadow{122, 52, 8, 77}; // #7A3408 at 30 %

// Shadow radius and offset grow with the mark: a size of 100 gives a radius of 4 and a drop of 2.
qreal brandMarkShadowRadius(qreal size)
{
    return size * 0.04;
}

QPointF brandMarkShadowOffset(qreal size)
{
    return {0, size * 0.02};
}

} // namespace

BrandMark::BrandMark(qreal size, bool glyphOnly, const QColor& glyphColor, QWidget* parent)
    : QWidget(parent), m_size(size), m_glyphOnly(glyphOnly), m_glyphColor(glyphColor)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followAppearance(this);
}

void BrandMark::setMarkSize(qreal size)
{
    m_size = size;
    updateGeometry();
    update();
}

void BrandMark::setGlyphOnly(bool glyphOnly)
{
    m_glyphOnly = glyphOnly;
    // Without the tile there is no shadow room, so the size hint changes too.
    updateGeometry();
    update();
}

void BrandMark::setGlyphColor(const QColor& color)
{
    m_glyphColor = color;
    update();
}

// Must use the radius and offset that paintEvent draws with, or the shadow is cut off or the mark
// sits wrongly.
QMarginsF BrandMark::shadowRoom() const
{
    return m_glyphOnly
               ? QMarginsF()
               : Painting::shadowMargins(brandMarkShadowRadius(m_size), brandMarkShadowOffset(m_size));
}

QSize BrandMark::sizeHint() const
{
    const QMarginsF room = shadowRoom();
    return QSize(int(std::ceil(m_size + room.left() + room.right())),
                 int(std::ceil(m_size + room.top() + room.bottom())));
}

QRectF BrandMark::markRect() const
{
    // The mark keeps to the top left; in a widget larger than its hint the spare space stays at
    // the right and bottom.
    const QMarginsF room = shadowRoom();
    return QRectF(room.left(), room.top(), m_size, m_size);
}

void BrandMark::paint(QPainter& painter, const QRectF& canvas, bool glyphOnly, const QColor& glyphColor)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(canvas.topLeft());
    // The unit comes from the width alone, so the canvas should be square: in another shape the
    // tile would stretch but the glyph would not.
    const qreal u = canvas.width() / designGrid;
    const qreal width = canvas.width();
    const qreal height = canvas.height();

    if (!glyphOnly) {
        const QPainterPath tile = Painting::continuousRoundedRect(QRectF(0, 0, width, height), 228 * u);
        QLinearGradient colours(QPointF(0, 0), QPointF(width, height));
        colours.setColorAt(0, Theme::accent());
        colours.setColorAt(0.5, Theme::primary());
        colours.setColorAt(1, Theme::splashBottom());
        painter.fillPath(tile, colours);
        // A white sheen over the colours, from 51/255 (20 %) at the top to nothing at 45 % of the
        // height, and clear below that.
        QLinearGradient gloss(QPointF(0, 0), QPointF(0, height));
        gloss.setColorAt(0, QColor(255, 255, 255, 51));
        gloss.setColorAt(0.45, QColor(255, 255, 255, 0));
        painter.fillPath(tile, gloss);
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(glyphColor, 52 * u, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // The ring's centre is (226 + 286, 280 + 286) = (512, 566), the point from which both hands
    // start.
    painter.drawEllipse(QRectF(226 * u, 280 * u, 572 * u, 572 * u));

    // Each moveTo lifts the pen, so one path holds four separate strokes: the crown, its stem and
    // the two hands.
    QPainterPath crownAndHands;
    crownAndHands.moveTo(462 * u, 196 * u);
    crownAndHands.quadTo(512 * u, 162 * u, 562 * u, 196 * u);
    crownAndHands.moveTo(512 * u, 196 * u);
    crownAndHands.lineTo(512 * u, 246 * u);
    crownAndHands.moveTo(512 * u, 566 * u);
    crownAndHands.lineTo(512 * u, 356 * u);
    crownAndHands.moveTo(512 * u, 566 * u);
    crownAndHands.lineTo(666 * u, 641 * u);
    painter.setPen(QPen(glyphColor, 46 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(crownAndHands);

    painter.setPen(Qt::NoPen);
    painter.setBrush(glyphColor);
    // A dot of 52 units on the ring's centre, a little wider than the 46 unit strokes, covers the
    // joint of the hands.
    painter.drawEllipse(QRectF(486 * u, 540 * u, 52 * u, 52 * u));
    painter.restore();
}

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF mark = markRect();
    if (!m_glyphOnly) {
        // The corner radius has the same 228 unit proportion as the tile in paint(), so the shadow
        // follows the tile's outline.
        Painting::paintShadow(painter, Painting::continuousRoundedRect(mark, 228 * mark.width() / designGrid),
                              tileShadow, brandMarkShadowRadius(m_size), brandMarkShadowOffset(m_size));
    }
    paint(painter, mark, m_glyphOnly, m_glyphColor);
}

#include "moc_BrandMark.cpp"
