#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A turning arc that shows that work runs. It turns only while visible and
// lets clicks through to what lies under it, so it may sit on a button.
//
// A ring is a short arc over a faint track of its own colour: progress beside
// a control or in an empty pane. An open arc is a long arc alone, for the
// inside of a filled button. Without a colour it draws in the primary colour
// of the current appearance.
class BusySpinner : public QWidget
{
    Q_OBJECT

public:
    enum class Shape { Ring, OpenArc };

    explicit BusySpinner(int side, Shape shape = Shape::Ring, QColor colour = QColor(),
                         QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_side;
    Shape m_shape;
    QColor m_colour;
    QVariantAnimation* m_turn;
};
