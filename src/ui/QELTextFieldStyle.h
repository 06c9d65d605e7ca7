#pragma once

#include <QProxyStyle>

class QLineEdit;

// The look of the design's single-line fields: 13-point text with 10 points of
// space left and right and 7 above and below, on the warm surface inside a
// continuous rounded rectangle of radius 9, outlined with the divider colour
// at 1 point, or with the primary colour at 1.5 points when `focused`.
class QELTextFieldStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Styles a line edit; `focused` asks for the accent outline.
    static void apply(QLineEdit* field, bool focused = false);
    // A new field in this look, with its placeholder and accessible name.
    static QLineEdit* field(const QString& placeholder, const QString& name);
    static bool isFocusedLook(const QWidget* field);

    static constexpr qreal cornerRadius = 9;
    static constexpr int horizontalInset = 10;
    static constexpr int verticalInset = 7;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;
};
