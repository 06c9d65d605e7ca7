#pragma once

#include <QString>
#include <QStringList>

// The transcription languages the settings window reads: the AI capture's
// ("captureLocale") and the meeting recorder's ("meetingRecorderLocale").
namespace SpeechLocales {

// The supported locale of the first preferred language ("nl_NL" → "nl-NL"),
// else the first supported locale of its language, else "en-US".
QString defaultLocaleId(const QStringList& preferredLanguages);

// The stored locale of a use, or the default for this desktop.
QString stored(const char* key);

} // namespace SpeechLocales
