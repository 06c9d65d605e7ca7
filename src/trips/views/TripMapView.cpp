/*
 * Draws one trip on a pannable, zoomable world map. setTrip projects the points once into flat
 * world coordinates, and the camera, a world centre plus a zoom level, turns them into widget
 * pixels at paint time. fit() chooses that camera from the trip's bounds, while dragging, the
 * wheel and the keys move it afterwards. Painting, hit anchors and panning share scale(), so they
 * stay in step. Tiles that arrive later trigger a repaint.
 */
#include "trips/views/TripMapView.h"

#include "platform/icons/Symbols.h"
#include "trips/MapTiles.h"
#include "trips/views/MapTileLoader.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace SymbolLiterals;

namespace {

constexpr qreal cornerRadius = 12;
constexpr qreal lineWidth = 4;
constexpr qreal dotSize = 13;
constexpr double minZoom = 1;
constexpr double maxZoom = 19;
constexpr int panStep = 40;

} // namespace

TripMapView::TripMapView(int height, const QString& accessibilityText, QWidget* parent)
    : QWidget(parent), m_tiles(new MapTileLoader(this))
{
    setFixedHeight(height);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibilityText(accessibilityText);
    connect(m_tiles, &MapTileLoader::tileArrived, this, qOverload<>(&QWidget::update));
    followAppearance(this);
}

void TripMapView::setAccessibilityText(const QString& text)
{
    setAccessibleName(text);
}

void TripMapView::setTrip(const std::optional<QString>& route, const std::optional<GeoPoint>& start,
                          const std::optional<GeoPoint>& end)
{
    // Setting the same trip again costs nothing and keeps the user's camera.
    if (route == m_route && start == m_start && end == m_end)
        return;
    m_route = route;
    m_start = start;
    m_end = end;
    m_line = TripMapGeometry::line(route, start, end);
    // Projected here so that panning and zooming need just a multiplication and an offset for each
    // point.
    m_worldLine.clear();
    m_worldLine.reserve(m_line.size());
    for (const GeoPoint& point : m_line)
        m_worldLine.append(TripMapGeometry::project(point));
    const std::optional<TripMapGeometry::Bounds> bounds = TripMapGeometry::bounds(m_line, start, end);
    // Equal bounds leave the camera where the user moved it.
    if (bounds != m_bounds || !m_fitted) {
        m_bounds = bounds;
        fit();
    }
    update();
}

// Chooses the centre and zoom that show the whole target rectangle. Without bounds or width it
// leaves the camera as it is and m_fitted false, so that the next resize or setTrip tries again.
void TripMapView::fit()
{
    m_fitted = m_bounds.has_value() && width() > 0;
    if (!m_fitted)
        return;
    const QRectF target = TripMapGeometry::fitRect(*m_bounds);
    m_center = target.center();
    // The widget shows width() / scale() of the world, and scale() is tileSize * 2^zoom, so span
    // is the 2^-zoom that the tighter direction needs. A span of 1/1024 gives zoom 10. The larger
    // span wins, so both directions fit. A span of 0 has no logarithm and takes the closest zoom.
    const double span = std::max(target.width() * MapTiles::tileSize / width(),
                                 target.height() * MapTiles::tileSize / height());
    m_zoom = span > 0 ? std::clamp(-std::log2(span), minZoom, maxZoom) : maxZoom;
}

double TripMapView::scale() const
{
    return MapTiles::tileSize * std::exp2(m_zoom);
}

QPointF TripMapView::toWidget(const QPointF& world) const
{
    // The camera's centre lands in the middle of the widget. zoomBy uses the inverse of this
    // formula, and paintEvent an expanded form of it, so the three must change together.
    return (world - m_center) * scale() + QPointF(width() / 2.0, height() / 2.0);
}

QPointF TripMapView::toWidget(const GeoPoint& point) const
{
    return toWidget(TripMapGeometry::project(point));
}

void TripMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Once fitted, a resize keeps centre and zoom, so it does not undo the user's panning.
    if (!m_fitted)
        fit();
}

void TripMapView::paintTiles(QPainter& painter, const QRectF& card)
{
    if (!m_tiles->enabled())
        return;
    // Tiles exist for whole levels, so the level below the camera's zoom is used and its pictures
    // are enlarged. At zoom 10.5 that is level 10, if MapTiles::maxZoom allows it, with 1024 tiles
    // a side, each drawn about 1.41 times tileSize.
    const int level = std::clamp(int(std::floor(m_zoom)), 0, MapTiles::maxZoom);
    const int count = 1 << level;
    const double tilePixels = scale() / count;
    const QPointF topLeftWorld = m_center - QPointF(card.width() / 2.0, card.height() / 2.0) / scale();
    const int firstX = int(std::floor(topLeftWorld.x() * count));
    // Rows stop at the top and bottom edge of the world, while columns may run past either side
    // because the map repeats there.
    const int firstY = std::max(0, int(std::floor(topLeftWorld.y() * count)));
    const int lastX = int(std::floor((topLeftWorld.x() + card.width() / scale()) * count));
    const int lastY =
        std::min(count - 1, int(std::floor((topLeftWorld.y() + card.height() / scale()) * count)));
    for (int y = firstY; y <= lastY; ++y) {
        for (int x = firstX; x <= lastX; ++x) {
            // The remainder of a negative number is negative in C++, so count is added before the
            // second one. With 4 columns, x = -1 gives -1, then 3, and the column left of the
            // first shows the last. The drawing position below keeps the unwrapped x.
            const int wrapped = ((x % count) + count) % count;
            const QPixmap picture = m_tiles->tile(level, wrapped, y);
            // A tile without a picture leaves the recessed background visible; tileArrived
            // repaints the card.
            if (picture.isNull())
                continue;
            const QPointF corner = toWidget(QPointF(double(x) / count, double(y) / count));
            painter.drawPixmap(QRectF(corner, QSizeF(tilePixels, tilePixels)), picture, picture.rect());
        }
    }
}

void TripMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the 1 pixel outline on pixel centres, which keeps its straight
    // edges sharp.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Painting::continuousRoundedRect(card, cornerRadius);
    painter.fillPath(shape, Theme::surfaceRecessed());
    // The clip keeps tiles, line and dots inside the rounded corners. It is undone before the
    // outline is drawn, which would otherwise lose its outer half.
    painter.save();
    painter.setClipPath(shape);

    if (!m_bounds) {
        const int size = 26;
        const QPixmap symbol = Symbols::pixmap("map"_sym, size, Theme::textFaint(), devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - size) / 2.0, (height() - size) / 2.0), symbol);
    } else {
        paintTiles(painter, card);
        if (m_worldLine.size() > 1) {
            // Points closer than half a pixel to the last drawn one add nothing.
            QPolygonF drawn;
            drawn.reserve(m_worldLine.size());
            const double s = scale();
            // The same result as toWidget(), with the constant part worked out once for the whole
            // line.
            const QPointF offset = QPointF(width() / 2.0, height() / 2.0) - m_center * s;
            for (const QPointF& world : m_worldLine) {
                const QPointF at = world * s + offset;
                if (drawn.isEmpty() ||
                    std::abs(at.x() - drawn.last().x()) + std::abs(at.y() - drawn.last().y()) >= 0.5)
                    drawn.append(at);
            }
            // Zoomed far out, all points can merge into the first one; a polyline needs two.
            if (drawn.size() == 1)
                drawn.append(drawn.first());
            painter.setPen(QPen(Theme::primary(), lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(drawn);
        }
        const auto dot = [&](const GeoPoint& where, const QColor& color) {
            const QPointF centre = toWidget(where);
            const QRectF circle(centre - QPointF(dotSize / 2, dotSize / 2), QSizeF(dotSize, dotSize));
            QPainterPath path;
            path.addEllipse(circle);
            Painting::paintShadow(painter, path, QColor(0, 0, 0, 64), 2, QPointF(0, 1));
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(color);
            painter.drawEllipse(circle);
        };
        if (m_start)
            dot(*m_start, startColor());
        // Drawn last, so the end dot lies on top where a round trip starts and ends at one place.
        if (m_end)
            dot(*m_end, Theme::primary());
    }
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(hasFocus() ? Theme::primary() : Theme::divider(), 1));
    painter.drawPath(shape);
}

void TripMapView::mousePressEvent(QMouseEvent* event)
{
    m_dragFrom = event->position();
    setFocus(Qt::MouseFocusReason);
}

void TripMapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_bounds)
        return;
    // Subtracting makes the map follow the pointer: dragging right moves the centre left. Dividing
    // by scale() turns pixels into world units.
    m_center -= (event->position() - m_dragFrom) / scale();
    m_dragFrom = event->position();
    update();
}

// Keeps the world point under the anchor in place while zooming. With the anchor 100 pixels right
// of the middle and a scale of 1000, that point lies 0.1 right of the centre; one step doubles the
// scale, so the centre moves 0.05 towards it. At a zoom limit the centre stays put.
void TripMapView::zoomBy(double steps, const QPointF& anchor)
{
    if (!m_bounds)
        return;
    const QPointF worldAtAnchor = m_center + (anchor - QPointF(width() / 2.0, height() / 2.0)) / scale();
    m_zoom = std::clamp(m_zoom + steps, minZoom, maxZoom);
    m_center = worldAtAnchor - (anchor - QPointF(width() / 2.0, height() / 2.0)) / scale();
    update();
}

void TripMapView::wheelEvent(QWheelEvent* event)
{
    // A common wheel notch reports 120, which makes half a zoom level.
    zoomBy(event->angleDelta().y() / 120.0 * 0.5, event->position());
}

void TripMapView::keyPressEvent(QKeyEvent* event)
{
    const QPointF middle(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Plus:
    // Lets + work without Shift on keyboards where it shares the key with =.
    case Qt::Key_Equal:
        zoomBy(1, middle);
        return;
    case Qt::Key_Minus:
        zoomBy(-1, middle);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!m_bounds)
            break;
        const QPointF step = event->key() == Qt::Key_Left    ? QPointF(-panStep, 0)
                             : event->key() == Qt::Key_Right ? QPointF(panStep, 0)
                             : event->key() == Qt::Key_Up    ? QPointF(0, -panStep)
                                                             : QPointF(0, panStep);
        // The arrows move the camera, so the map slides the opposite way, by the same 40 pixels at
        // every zoom.
        m_center += step / scale();
        update();
        return;
    }
    default:
        break;
    }
    // Keys not used here go to the base class, which lets the parent widget handle them.
    QWidget::keyPressEvent(event);
}

#include "moc_TripMapView.cpp"
