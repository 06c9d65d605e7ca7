#include "settings/SpeechLocales.h"

#include "records/UserDefaults.h"

#include <QLocale>
#include <QSettings>

namespace SpeechLocales {

QString defaultLocaleId(const QStringList& preferredLanguages)
{
    static const QStringList supported{
        QStringLiteral("en-US"), QStringLiteral("en-GB"), QStringLiteral("nl-NL"), QStringLiteral("nl-BE"),
        QStringLiteral("de-DE"), QStringLiteral("fr-FR"), QStringLiteral("es-ES")};
    if (preferredLanguages.isEmpty())
        return supported.first();
    QString first = preferredLanguages.first();
    first.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (supported.contains(first))
        return first;
    for (const QString& locale : supported) {
        if (locale.startsWith(first.left(2)))
            return locale;
    }
    return supported.first();
}

QString stored(const char* key)
{
    const QString value = UserDefaults::open().value(QLatin1StringView(key)).toString();
    return value.isEmpty() ? defaultLocaleId(QLocale::system().uiLanguages()) : value;
}

} // namespace SpeechLocales
