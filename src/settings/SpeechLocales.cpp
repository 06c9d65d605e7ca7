#include "settings/SpeechLocales.h"

#include "meetings/SpeechRecognizer.h"
#include "records/UserDefaults.h"

#include <QSettings>

namespace SpeechLocales {

QString inUse(const char* key)
{
    const QString value = UserDefaults::open().value(QLatin1StringView(key)).toString();
    return value.isEmpty() ? SpeechRecognizer::startingLocaleId() : value;
}

QStringList withModel()
{
    QStringList labels;
    for (const SpeechLocale& locale : SpeechRecognizer::supportedLocales()) {
        if (SpeechRecognizer::isAvailable(locale.id))
            labels.append(locale.label);
    }
    return labels;
}

bool hasModel(const QString& localeId)
{
    return SpeechRecognizer::isAvailable(localeId);
}

QString label(const QString& localeId)
{
    return SpeechRecognizer::label(localeId);
}

} // namespace SpeechLocales
