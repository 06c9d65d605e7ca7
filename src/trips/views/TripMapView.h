#pragma once

#include "records/Trip.h"
#include "trips/TripMapGeometry.h"

#include <QPointF>
#include <QPolygonF>
#include <QWidget>

#include <optional>

class MapTileLoader;

// The map card of one trip: the route (or a straight line from start to end
// when no usable route is known), a green dot at the start and one in the
// accent colour at the end, over raster tiles when a tile server answers and
// a plain background when not. The camera fits the trip with a margin and is
// fitted again whenever the trip's box changes; in between the user pans
// (drag, arrow keys) and zooms (wheel, + and -). Without any point it shows a
// map symbol instead. Assistive technology reads it as one element.
class TripMapView : public QWidget
{
    Q_OBJECT

public:
    TripMapView(int height, const QString& accessibilityText, QWidget* parent = nullptr);

    void setTrip(const std::optional<QString>& route, const std::optional<GeoPoint>& start,
                 const std::optional<GeoPoint>& end);
    void setAccessibilityText(const QString& text);

    const QList<GeoPoint>& line() const { return m_line; }
    std::optional<TripMapGeometry::Bounds> bounds() const { return m_bounds; }
    // The camera: the centre on the flat world map (0 to 1) and the zoom level.
    QPointF center() const { return m_center; }
    double zoom() const { return m_zoom; }
    // Where a point is drawn in the widget.
    QPointF toWidget(const GeoPoint& point) const;

    static QColor startColor() { return QColor(46, 125, 50); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fit();
    void zoomBy(double steps, const QPointF& anchor);
    double scale() const; // widget pixels per unit of the flat world map
    QPointF toWidget(const QPointF& world) const;
    void paintTiles(QPainter& painter, const QRectF& card);

    MapTileLoader* m_tiles;
    std::optional<QString> m_route;
    std::optional<GeoPoint> m_start;
    std::optional<GeoPoint> m_end;
    QList<GeoPoint> m_line;
    QPolygonF m_worldLine; // the line projected once, drawn at every camera
    std::optional<TripMapGeometry::Bounds> m_bounds;
    bool m_fitted = false;
    QPointF m_center{0.5, 0.5};
    double m_zoom = 2;
    QPointF m_dragFrom;
};
