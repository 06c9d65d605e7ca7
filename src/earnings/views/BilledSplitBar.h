#pragma once

#include <QWidget>

// A 14-point bar split into the billed share (green) and the open share
// (orange), side by side over the full width.
class BilledSplitBar : public QWidget
{
    Q_OBJECT

public:
    explicit BilledSplitBar(QWidget* parent = nullptr);

    void setShares(double billed, double unbilled);
    double billedShare() const { return m_billed; }
    double unbilledShare() const { return m_unbilled; }

    QSize sizeHint() const override { return {240, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_billed = 0;
    double m_unbilled = 0;
};
