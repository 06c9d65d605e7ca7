#include "meetings/SpeechRecognizer.h"

#include "records/UserDefaults.h"
#include "text/TextFill.h"
#include "text/TranscriptionTexts.h"

#include <QFileInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Where Debian's speech model packages put their models, one folder per
// language ("en-us"); the same layout serves any model added beside it.
const QString modelRoot = u"/usr/share/pocketsphinx/model"_s;

const QString engineKey = u"speech.engine"_s;

} // namespace

namespace SpeechEngines {

QString toRaw(SpeechEngine engine)
{
    return engine == SpeechEngine::automatic ? u"auto"_s : u"legacy"_s;
}

SpeechEngine fromRaw(const QString& raw)
{
    return raw == u"auto"_s ? SpeechEngine::automatic : SpeechEngine::legacy;
}

SpeechEngine stored()
{
    const QVariant value = UserDefaults::open().value(engineKey);
    return value.typeId() == QMetaType::QString ? fromRaw(value.toString()) : SpeechEngine::legacy;
}

} // namespace SpeechEngines

const QList<SpeechLocale>& SpeechRecognizer::supportedLocales()
{
    static const QList<SpeechLocale> locales = {
        {u"en-US"_s, u"English (US)"_s}, {u"en-GB"_s, u"English (UK)"_s},
        {u"nl-NL"_s, u"Nederlands"_s},   {u"nl-BE"_s, u"Nederlands (België)"_s},
        {u"de-DE"_s, u"Deutsch"_s},      {u"fr-FR"_s, u"Français"_s},
        {u"es-ES"_s, u"Español"_s},
    };
    return locales;
}

QString SpeechRecognizer::label(const QString& id)
{
    for (const SpeechLocale& locale : supportedLocales())
        if (locale.id == id)
            return locale.label;
    return id;
}

QString SpeechRecognizer::defaultLocaleId()
{
    return defaultLocaleId(QLocale::system().uiLanguages());
}

QString SpeechRecognizer::defaultLocaleId(const QStringList& preferredLanguages)
{
    const QString first =
        preferredLanguages.isEmpty() ? u"en-US"_s : QString(preferredLanguages.first()).replace(u'_', u'-');
    for (const SpeechLocale& locale : supportedLocales())
        if (locale.id == first)
            return locale.id;
    const QString prefix = first.left(2);
    if (!prefix.isEmpty())
        for (const SpeechLocale& locale : supportedLocales())
            if (locale.id.startsWith(prefix))
                return locale.id;
    return u"en-US"_s;
}

QString SpeechRecognizer::startingLocaleId()
{
    return startingLocaleId(defaultLocaleId());
}

QString SpeechRecognizer::startingLocaleId(const QString& desktopLocaleId)
{
    if (isAvailable(desktopLocaleId))
        return desktopLocaleId;
    for (const SpeechLocale& locale : supportedLocales())
        if (isAvailable(locale.id))
            return locale.id;
    return desktopLocaleId;
}

std::optional<SpeechModel> SpeechRecognizer::model(const QString& localeId)
{
    bool known = false;
    for (const SpeechLocale& locale : supportedLocales())
        known = known || locale.id == localeId;
    if (!known)
        return std::nullopt;
    const QString name = localeId.toLower();
    const QString folder = modelRoot + u'/' + name;
    SpeechModel model{folder + u'/' + name, folder + u'/' + name + u".lm.bin"_s,
                      folder + u"/cmudict-"_s + name + u".dict"_s};
    if (!QFileInfo(model.acousticModel).isDir() || !QFileInfo(model.languageModel).isReadable() ||
        !QFileInfo(model.dictionary).isReadable())
        return std::nullopt;
    return model;
}

bool SpeechRecognizer::isAvailable(const QString& localeId)
{
    return model(localeId).has_value();
}

QString SpeechRecognizer::unavailableText(const QString& localeId)
{
    return TextFill::braces(transcriptionText(u"recognizerUnavailable"_s), {{u"locale"_s, localeId}});
}
