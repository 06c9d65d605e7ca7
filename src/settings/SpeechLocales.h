#pragma once

#include <QString>
#include <QStringList>

// What the settings window says of speech: the transcription languages in use
// (the AI capture's "captureLocale" and the meeting recorder's
// "meetingRecorderLocale") and the languages this computer has a model for.
namespace SpeechLocales {

// The language a use transcribes in: the stored one, else the one its
// recorder starts in (the desktop's when this computer has its model, else
// the first language with a model).
QString inUse(const char* key);

// The labels of the languages this computer has a speech model for, in the
// pickers' order.
QStringList withModel();

// Whether this computer has a speech model for `localeId`, and its label.
bool hasModel(const QString& localeId);
QString label(const QString& localeId);

} // namespace SpeechLocales
