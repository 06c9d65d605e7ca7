#pragma once

#include <QProxyStyle>

// The design's scroll bars: a thin rounded handle on a quiet track, without
// arrow buttons, in the colours of the current look. It is set on every
// scroll bar of the application when the bar is first polished (see
// `installForApplication`), so every scroll area follows the light and dark
// look without a step of its own.
class ScrollBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr int extent = 10;
    static constexpr int minimumHandle = 24;

    static ScrollBarStyle* shared();
    // Gives every scroll bar that is polished from now on this style. Runs once
    // when the application object is made; further calls do nothing.
    static void installForApplication();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
