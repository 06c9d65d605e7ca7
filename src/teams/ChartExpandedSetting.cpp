/*
 * Reads and writes one boolean in the settings the caller passes; an absent value reads as false.
 */
#include "teams/ChartExpandedSetting.h"

namespace ChartExpandedSetting {

bool stored(const QSettings& settings)
{
    return settings.value(QLatin1String(key), false).toBool();
}

void store(QSettings& settings, bool expanded)
{
    settings.setValue(QLatin1String(key), expanded);
}

} // namespace ChartExpandedSetting
