#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// The design's on/off switch: a 44 x 26 capsule track, recessed and outlined
// when off and filled with the splash gradient when on, with a white knob that
// sits left when off and right when on. A click (or Space) inverts it and the
// knob slides over with a springy motion; a change from outside moves it at once.
// The switch position is the button's checked state.
class QELToggle : public QAbstractButton
{
    Q_OBJECT

public:
    explicit QELToggle(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }

    // Where the knob is drawn now (it moves while the slide runs).
    QRectF knobRect() const;

    QSize sizeHint() const override;

    static constexpr qreal trackWidth = 44;
    static constexpr qreal trackHeight = 26;
    static constexpr qreal knobDiameter = 20;
    static constexpr qreal knobInset = 3;
    static constexpr int slideMilliseconds = 350;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    void checkStateSet() override;
    bool hitButton(const QPoint& position) const override;

private:
    QRectF trackRect() const;

    QVariantAnimation* m_slide;
    qreal m_position = 0; // 0 off (left), 1 on (right)
};
