#pragma once

#include "teams/views/DayBarsChart.h"

#include <QPointer>

class QChartView;

// The day bars drawn with Qt Charts.
class QtDayBarsChart final : public DayBarsChart
{
public:
    QtDayBarsChart();
    ~QtDayBarsChart() override;

    QWidget* widget() override;
    void show(const QList<Day>& days, const Look& look) override;

private:
    // Held weakly: the layout it is placed in owns it.
    QPointer<QChartView> m_view;
};
