#pragma once

#include "earnings/EarningsCharts.h"

#include <QColor>
#include <QWidget>

// The ring of earnings by project, one coloured segment per row, with the
// number of projects in its middle.
class DonutChart : public QWidget
{
    Q_OBJECT

public:
    explicit DonutChart(QWidget* parent = nullptr);

    void setRows(const QList<EarningsFigures::ProjectEarn>& rows);
    const QList<EarningsCharts::Slice>& slices() const { return m_slices; }
    // Every row counts, also one whose earnings draw no segment.
    int projectCount() const { return int(m_slices.size()); }

    QSize sizeHint() const override { return {200, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<EarningsCharts::Slice> m_slices;
    QList<QColor> m_colors;
};
