#pragma once

#include <QSettings>
#include <QString>

// The user's choice of look, kept as text under the user default
// "appearance": "system", "light" or "dark". Any other text is kept as it is
// and follows the desktop like "system".
namespace AppearanceSetting {

inline constexpr auto key = "appearance";
inline constexpr auto migratedKey = "appearance_migrated_v2_adaptive";

// Once per user, before any window opens: a "light" stored by earlier
// versions, which could not follow the desktop, becomes "system". Marks
// itself done whatever it found, so a later choice of "light" stays.
void migrate(QSettings& settings);

// The stored choice; "system" when there is none.
QString stored(const QSettings& settings);
void store(QSettings& settings, const QString& value);

// The choice after `value` in the cycle system, light, dark, system; any
// unknown text goes to "system".
QString next(const QString& value);

} // namespace AppearanceSetting
