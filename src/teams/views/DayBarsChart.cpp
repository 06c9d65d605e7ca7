/*
 * Opens the charts module, finds its factory entry and wraps the new chart, or null on failure.
 */
#include "teams/views/DayBarsChart.h"

#include "platform/modules/ProgramModule.h"

std::unique_ptr<DayBarsChart> DayBarsChart::fromModule(QString& error)
{
    const auto make = reinterpret_cast<MakeDayBarsChart>(
        ProgramModule(QString::fromLatin1(chartsModuleName)).entry(chartsModuleEntry, error));
    return std::unique_ptr<DayBarsChart>(make ? make() : nullptr);
}
