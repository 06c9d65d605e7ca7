#pragma once

#include <QProxyStyle>

class PillButton;
class QPushButton;

// The frame shared by the design's button looks: each draws its own background
// and label (an optional symbol icon, recoloured to the label's colour, before
// the title) and sizes the button around them. The looks are applied to plain
// QPushButtons with apply(), which also gives them the pointing-hand cursor.
class QELButtonStyle : public QProxyStyle
{
    Q_OBJECT

public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;

    static constexpr qreal iconSpacing = 6;

protected:
    QELButtonStyle() = default;

    static void applyTo(QPushButton* button, QELButtonStyle* style);

    virtual QFont labelFont() const = 0;
    virtual QMarginsF padding() const = 0;
    // Room outside the button's shape, kept free for its shadow.
    virtual QMarginsF shadowRoom() const { return {}; }
    virtual QColor labelColor(const QStyleOption* option) const = 0;
    virtual void paintBackground(QPainter* painter, const QRectF& shape,
                                 const QStyleOption* option) const = 0;
    virtual qreal cornerRadius(const QRectF& shape) const = 0;
};

// The filled orange call to action: white 14-point semibold label on a
// top-to-bottom gradient of the primary colours, flattened while pressed.
class PrimaryButtonStyle : public QELButtonStyle
{
    Q_OBJECT

public:
    static void apply(QPushButton* button);

    static constexpr qreal radius = 8;

protected:
    QFont labelFont() const override;
    QMarginsF padding() const override { return {16, 10, 16, 10}; }
    QMarginsF shadowRoom() const override;
    QColor labelColor(const QStyleOption* option) const override;
    void paintBackground(QPainter* painter, const QRectF& shape, const QStyleOption* option) const override;
    qreal cornerRadius(const QRectF&) const override { return radius; }
};

// The quiet text button: 13-point medium label in the deep primary colour,
// highlighted only while pressed.
class GhostButtonStyle : public QELButtonStyle
{
    Q_OBJECT

public:
    static void apply(QPushButton* button);

    static constexpr qreal radius = 8;

protected:
    QFont labelFont() const override;
    QMarginsF padding() const override { return {12, 7, 12, 7}; }
    QColor labelColor(const QStyleOption* option) const override;
    void paintBackground(QPainter* painter, const QRectF& shape, const QStyleOption* option) const override;
    qreal cornerRadius(const QRectF&) const override { return radius; }
};

// The look of PillButton: the orange gradient while the pill is selected (its
// button checked), the recessed surface otherwise; pressing changes neither.
class PillButtonStyle : public QELButtonStyle
{
    Q_OBJECT

public:
    static void apply(PillButton* button);

protected:
    QFont labelFont() const override;
    QMarginsF padding() const override { return {14, 6, 14, 6}; }
    QColor labelColor(const QStyleOption* option) const override;
    void paintBackground(QPainter* painter, const QRectF& shape, const QStyleOption* option) const override;
    qreal cornerRadius(const QRectF& shape) const override { return shape.height() / 2; }
};
