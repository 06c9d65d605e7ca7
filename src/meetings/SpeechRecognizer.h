#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A language the transcription pickers offer.
struct SpeechLocale
{
    QString id;    // stored and handed to the engines, "en-US"
    QString label; // shown in the pickers, the same in every interface language
};

// The engine setting "speech.engine": `automatic` ("auto") lets an on-device
// analyser serve where one exists, `legacy` always uses the classic
// recogniser. Only the exact text "auto" reads as `automatic`.
enum class SpeechEngine { automatic, legacy };

namespace SpeechEngines {

QString toRaw(SpeechEngine engine);
SpeechEngine fromRaw(const QString& raw);
// The stored setting; no value reads as `legacy`.
SpeechEngine stored();

} // namespace SpeechEngines

// The files of one on-device speech model.
struct SpeechModel
{
    QString acousticModel; // folder
    QString languageModel;
    QString dictionary;
};

// The transcription languages, the default among them, and which of them
// this computer holds a speech model for.
class SpeechRecognizer
{
public:
    SpeechRecognizer() = delete;

    static const QList<SpeechLocale>& supportedLocales();

    // The label of `id`, or `id` itself when the list does not hold it.
    static QString label(const QString& id);

    // The id the user's preferred languages choose, "en-US" when none fits.
    static QString defaultLocaleId();
    static QString defaultLocaleId(const QStringList& preferredLanguages);

    // The language a recorder starts in while the user has chosen none: the
    // desktop's (`defaultLocaleId`) when this computer has its model, else
    // the first language of the list that has one, else the desktop's.
    static QString startingLocaleId();
    static QString startingLocaleId(const QString& desktopLocaleId);

    // The installed model for exactly `localeId`, none when no model serves it.
    static std::optional<SpeechModel> model(const QString& localeId);
    static bool isAvailable(const QString& localeId);
    // What a picker or an error says of a language without a model.
    static QString unavailableText(const QString& localeId);
};
