#pragma once

#include <QSettings>

// Whether the project chart cards are expanded: one flag for every project,
// kept under the user default "qelChartExpanded", collapsed until the user
// first expands a card.
namespace ChartExpandedSetting {

inline constexpr auto key = "qelChartExpanded";

bool stored(const QSettings& settings);
void store(QSettings& settings, bool expanded);

} // namespace ChartExpandedSetting
