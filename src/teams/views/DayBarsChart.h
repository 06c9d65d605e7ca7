#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <memory>

class QWidget;

// The project chart's bars: hours per day on a value axis, with a label
// under some of the days. Qt Charts draws them, in the charts module that
// the project chart opens when its bars are first shown, so that a session
// which never expands a chart never loads Qt Charts.
class DayBarsChart
{
public:
    struct Day
    {
        double hours = 0;
        // Empty for a day without a label under its bar.
        QString label;
    };

    struct Look
    {
        QColor bar;
        QColor labels;
        QColor lines;
        QFont labelFont;
    };

    virtual ~DayBarsChart() = default;

    // The chart's widget; whoever places it in a layout owns it.
    virtual QWidget* widget() = 0;
    // Draws `days`, oldest first, in `look`.
    virtual void show(const QList<Day>& days, const Look& look) = 0;

    // The charts module's chart, or none with the reason in `error` when the
    // module cannot be opened.
    static std::unique_ptr<DayBarsChart> fromModule(QString& error);
};

// The charts module's entry: a new chart, owned by the caller.
using MakeDayBarsChart = DayBarsChart* (*)();
inline constexpr char chartsModuleName[] = "vornelo-charts";
inline constexpr char chartsModuleEntry[] = "vornelo_make_day_bars_chart";
