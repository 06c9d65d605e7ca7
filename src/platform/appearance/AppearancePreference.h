#pragma once

#include <QString>

// The two looks every colour of the theme has.
enum class ColorScheme { light, dark };

// The user's choice of look, stored as text under the user default "appearance".
enum class AppearancePreference { system, light, dark };

namespace AppearancePreferences {

QString toRaw(AppearancePreference preference);

// Any value other than "light" or "dark" follows the desktop.
AppearancePreference fromRaw(const QString& raw);

} // namespace AppearancePreferences
