#include "shell/AppearanceSetting.h"

using namespace Qt::StringLiterals;

namespace AppearanceSetting {

void migrate(QSettings& settings)
{
    if (settings.value(QLatin1StringView(migratedKey), false).toBool())
        return;
    if (stored(settings) == u"light"_s)
        store(settings, u"system"_s);
    settings.setValue(QLatin1StringView(migratedKey), true);
}

QString stored(const QSettings& settings)
{
    return settings.value(QLatin1StringView(key), u"system"_s).toString();
}

void store(QSettings& settings, const QString& value)
{
    settings.setValue(QLatin1StringView(key), value);
}

QString next(const QString& value)
{
    if (value == u"system"_s)
        return u"light"_s;
    if (value == u"light"_s)
        return u"dark"_s;
    return u"system"_s;
}

} // namespace AppearanceSetting
