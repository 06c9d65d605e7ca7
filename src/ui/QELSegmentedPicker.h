#pragma once

#include "QELChoiceControl.h"

class QVariantAnimation;

// A row of mutually exclusive segments on a recessed, outlined background; the
// chosen segment carries the primary gradient and a white label. A click (or
// the Left and Right keys) chooses a segment; the highlight moves with a short
// ease-out fade.
class QELSegmentedPicker : public QELChoiceControl
{
    Q_OBJECT

public:
    explicit QELSegmentedPicker(QWidget* parent = nullptr);

    // Where segment `index` lies; empty for a position that does not exist.
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal rowInset = 4;
    static constexpr qreal segmentSpacing = 4;
    static constexpr qreal segmentVerticalInset = 7;
    static constexpr qreal rowRadius = 10;
    static constexpr qreal segmentRadius = 7;
    static constexpr int fadeMilliseconds = 150;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionUpdated(int previousIndex, bool animated) override;

private:
    int segmentAt(const QPointF& position) const;
    // The row's width when each segment holds the widest label and `labelPadding`.
    qreal rowWidth(qreal labelPadding) const;

    QVariantAnimation* m_fade;
    int m_fadingFrom = -1;
    int m_pressed = -1;
};
