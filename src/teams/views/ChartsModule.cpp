#include "teams/views/QtDayBarsChart.h"

// The charts module's entry.
extern "C" Q_DECL_EXPORT DayBarsChart* vornelo_make_day_bars_chart()
{
    return new QtDayBarsChart;
}
