/*
 * Renders a widget into a paint device that keeps no pixels and collects the text drawn on it.
 * QPainter asks the device for its metrics and engine, then sends the drawing to that engine,
 * which drops shapes and pixmaps and appends the string of each text item. A fresh device for each
 * call keeps results apart.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QString>
#include <QTextItem>
#include <QWidget>

// The text a widget's painting writes, as its style hands it to the painter
// (what a person reads on the screen), not the widget's own text.
namespace PaintedText {

namespace Detail {

class RecordingEngine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from putting its own emulation in place of calls an
    // engine lacks.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    // Items join in drawing order with no separator: "Open" then "File" reads back as "OpenFile".
    void drawTextItem(const QPointF&, const QTextItem& item) override { written += item.text(); }
    Type type() const override { return QPaintEngine::User; }

    QString written;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}

    QPaintEngine* paintEngine() const override { return &m_engine; }
    QString written() const { return m_engine.written; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        // The ratio of 1 above in fixed point, so both queries must change together.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmNumColors:
            return 0x7fffffff;
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    // Mutable because the const paintEngine() must hand out an engine that painting can change.
    mutable RecordingEngine m_engine;
};

} // namespace Detail

// Everything `widget` writes when it paints itself (not its children).
inline QString of(QWidget* widget)
{
    // Text that the style elides at the widget's current width is recorded elided.
    Detail::RecordingDevice device(widget->size());
    QPainter painter(&device);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return device.written();
}

} // namespace PaintedText
