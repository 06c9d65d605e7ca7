#pragma once

// The time zone that tests of days, dates and calendars take for the user's.
#include <QTimeZone>

namespace TestZones {
inline const QTimeZone amsterdam("Europe/Amsterdam");
} // namespace TestZones
