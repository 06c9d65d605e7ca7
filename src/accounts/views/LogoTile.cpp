/*
 * Paints the brand mark with two shadows into an image once, then draws that image at the current
 * scale and opacity. The setters only store a value and ask for a repaint, so an animation step
 * costs one image draw and no new shadows. bleed() ties the parts together: it sizes the widget,
 * places the mark inside it and gives the centre for scaling.
 */
#include "accounts/views/LogoTile.h"

#include "ui/BrandMark.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal glowRadius = 18;
constexpr QPointF glowOffset{0, 10};
// The brand mark's tile within its square, as BrandMark draws it.
constexpr qreal tileCornerShare = 228.0 / BrandMark::designGrid;

} // namespace

LogoTile::LogoTile(qreal size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Vornelo"));
    setFixedSize(sizeHint());
}

void LogoTile::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

void LogoTile::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QMargins LogoTile::bleed() const
{
    return Painting::shadowMargins(glowRadius * 1.5, glowOffset).toMargins();
}

QSize LogoTile::sizeHint() const
{
    const QMargins room = bleed();
    const int side = int(std::ceil(m_size));
    return QSize(side + room.left() + room.right(), side + room.top() + room.bottom());
}

void LogoTile::paintEvent(QPaintEvent*)
{
    if (m_opacity <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    // The widget's size is fixed in the constructor, so only a change of pixel ratio, as on moving
    // to another screen, makes the picture stale. At ratio 1.5 a widget 150 wide gets 225 pixels,
    // and setDevicePixelRatio() lets the painter keep using logical coordinates.
    if (m_picture.isNull() || m_picture.devicePixelRatio() != ratio) {
        m_picture = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(Qt::transparent);
        QPainter painter(&m_picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QMargins room = bleed();
        const QRectF mark(room.left(), room.top(), m_size, m_size);
        const QPainterPath tile = Painting::continuousRoundedRect(mark, m_size * tileCornerShare);
        Painting::paintShadow(painter, tile, Theme::primary.withOpacity(0.35), glowRadius, glowOffset);
        Painting::paintShadow(painter, tile, QColor(122, 52, 8, 77), m_size * 0.04,
                              QPointF(0, m_size * 0.02));
        BrandMark::paint(painter, mark, false, Qt::white);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_opacity);
    const QMargins room = bleed();
    // Scaling turns about the mark's centre, not the widget's, as the margins need not be equal.
    // With the centre at 80 and scale 0.6, x = 80 stays put and x = 0 lands on 32.
    const QPointF center(room.left() + m_size / 2, room.top() + m_size / 2);
    painter.translate(center);
    painter.scale(m_scale, m_scale);
    painter.translate(-center);
    painter.drawImage(QPointF(0, 0), m_picture);
}

#include "moc_LogoTile.cpp"
