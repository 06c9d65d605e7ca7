#pragma once

#include <QImage>
#include <QWidget>

// The product's mark on the sign-in screen: the brand mark (tile and white
// glyph) with a glow of the primary colour under it, drawn at a scale about
// its centre and at an opacity, both animatable. The widget keeps room for
// the glow; bleed() says how much on each side.
class LogoTile : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)

public:
    explicit LogoTile(qreal size, QWidget* parent = nullptr);

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

    QMargins bleed() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
    qreal m_scale = 1;
    qreal m_opacity = 1;
    QImage m_picture; // shadows and mark at scale 1
};
