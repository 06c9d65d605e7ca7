#pragma once

#include <QWidget>

class QVariantAnimation;

// A small turning arc in the primary colour, shown while a write runs. It
// turns only while visible.
class BusySpinner : public QWidget
{
    Q_OBJECT

public:
    explicit BusySpinner(int side, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_side;
    QVariantAnimation* m_turn;
};
