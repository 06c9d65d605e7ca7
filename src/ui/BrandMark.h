#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// The product's logo drawn in code: a stopwatch glyph (ring, crown, two hands
// and a centre dot) on a rounded orange tile, or the glyph alone in a colour.
// The widget keeps room around the tile for its shadow.
class BrandMark : public QWidget
{
    Q_OBJECT

public:
    explicit BrandMark(qreal size = 64, bool glyphOnly = false, const QColor& glyphColor = Qt::white,
                       QWidget* parent = nullptr);

    qreal markSize() const { return m_size; }
    void setMarkSize(qreal size);
    bool glyphOnly() const { return m_glyphOnly; }
    void setGlyphOnly(bool glyphOnly);
    QColor glyphColor() const { return m_glyphColor; }
    void setGlyphColor(const QColor& color);

    // Where the mark itself lies inside the widget.
    QRectF markRect() const;

    // Draws the mark (without its shadow) into the square `canvas`.
    static void paint(QPainter& painter, const QRectF& canvas, bool glyphOnly, const QColor& glyphColor);

    QSize sizeHint() const override;

    static constexpr qreal designGrid = 1024;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMarginsF shadowRoom() const;

    qreal m_size;
    bool m_glyphOnly;
    QColor m_glyphColor;
};
