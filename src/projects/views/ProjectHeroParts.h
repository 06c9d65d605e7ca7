#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;

// The painted pieces of the project header.
namespace ProjectHeroParts {

// The font and colour of a figure whose colour changes with its value: the
// label follows the light and dark look once, in the colour it was last given.
class FigureStyle
{
public:
    FigureStyle(QLabel* label, const QFont& font, const ThemeColor& color);
    void setColor(const ThemeColor& color);

private:
    void apply() const;

    QLabel* m_label;
    ThemeColor m_color;
};

class Avatar : public QWidget
{
    Q_OBJECT

public:
    explicit Avatar(QWidget* parent = nullptr);

    void setInitials(const QString& initials);
    QString initials() const { return m_initials; }
    // The side of the square and the size of the initials.
    void setMetrics(int side, qreal fontPixels);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
    int m_side = 48;
    qreal m_fontPixels = 18;
};

// The large money figure, painted in the primary gradient from left to right
// and shrunk (down to half its size) to fit its width.
class GradientAmount : public QWidget
{
    Q_OBJECT

public:
    explicit GradientAmount(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setFontPixels(qreal pixels);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;

    QString m_text;
    qreal m_pixels = 40;
};

// The bar of done tasks: a recessed capsule filled from the left by the ratio.
class ProgressTrack : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressTrack(QWidget* parent = nullptr);

    void setRatio(double ratio);
    double ratio() const { return m_ratio; }
    QSize sizeHint() const override { return QSize(200, 8); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_ratio = 0;
};

// One figure of the metrics strip: a symbol and a label over the value.
class Metric : public QWidget
{
    Q_OBJECT

public:
    Metric(SymbolName symbol, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setValue(const QString& value, const ThemeColor& color);
    QString value() const;
    void setLeadingInset(int inset);

private:
    SymbolName m_symbol;
    QLabel* m_label;
    QLabel* m_value;
    FigureStyle m_valueStyle;
};

// The round button that shows more or less of the header.
class ExpandToggle : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ExpandToggle(QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    QSize sizeHint() const override { return QSize(25, 25); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_expanded = false;
};

} // namespace ProjectHeroParts
