#pragma once

#include <QWidget>

class QVariantAnimation;

// The small progress spinner of busy buttons: an open arc that turns while
// the spinner is shown.
class Spinner : public QWidget
{
    Q_OBJECT

public:
    explicit Spinner(const QColor& color, qreal size = 14, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    qreal m_size;
    qreal m_angle = 0;
    QVariantAnimation* m_turn;
};
