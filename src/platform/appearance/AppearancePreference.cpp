#include "AppearancePreference.h"

namespace AppearancePreferences {

QString toRaw(AppearancePreference preference)
{
    switch (preference) {
    case AppearancePreference::light:
        return QStringLiteral("light");
    case AppearancePreference::dark:
        return QStringLiteral("dark");
    case AppearancePreference::system:
        break;
    }
    return QStringLiteral("system");
}

AppearancePreference fromRaw(const QString& raw)
{
    if (raw == u"light") {
        return AppearancePreference::light;
    }
    if (raw == u"dark") {
        return AppearancePreference::dark;
    }
    return AppearancePreference::system;
}

} // namespace AppearancePreferences
