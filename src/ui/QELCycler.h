#pragma once

#include "QELChoiceControl.h"

class QVariantAnimation;

// Steps through a short list of values with a left and a right arrow around
// the current value's label, wrapping at both ends. The Left and Right keys
// step as well while the control has focus.
class QELCycler : public QELChoiceControl
{
    Q_OBJECT

public:
    explicit QELCycler(QWidget* parent = nullptr);

    // -1 steps back, +1 forward. Nothing happens without options; a selection
    // that matches no option becomes the first option, without animation.
    void step(int delta);

    QRectF leftArrowRect() const;
    QRectF rightArrowRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal arrowWidth = 40;
    static constexpr qreal arrowHeight = 34;
    static constexpr qreal spacerMinimum = 4;
    static constexpr qreal cornerRadius = 9;
    static constexpr qreal symbolSize = 11;
    static constexpr int animationMilliseconds = 250;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionUpdated(int previousIndex, bool animated) override;

private:
    int arrowAt(const QPointF& position) const;

    QVariantAnimation* m_transition;
    QString m_previousLabel;
    int m_pressedArrow = 0;
};
