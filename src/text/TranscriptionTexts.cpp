#include "text/TranscriptionTexts.h"

namespace {

constexpr TextEntry english[] = {
    {u"recognizerUnavailable", u"Speech recognition is unavailable for {locale}."},
    {u"notAuthorized", u"Speech recognition permission is off."},
    {u"noSpeech", u"No speech was found in the recording."},
    {u"unreadableAudio", u"The audio file could not be read: {reason}"},
    {u"recognizerFailed", u"The speech recogniser could not start."},
    {u"micOrSpeechOff", u"Microphone or speech recognition is off."},
    {u"micCouldNotStart", u"The microphone could not start: "},
    {u"noMicrophone", u"No microphone was found."},
    {u"noSystemAudio", u"The sound server offers no monitor of the computer's sound."},
    {u"deviceFailed", u"The audio device could not be opened."},
    {u"youName", u"You"},
    {u"callerName", u"Caller"},
    {u"micFailurePrefix", u"Your mic: "},
    {u"callFailurePrefix", u"Call audio: "},
    {u"partlyTranscribed", u"Part of the audio couldn't be transcribed. "},
};

} // namespace

const LanguageTables& transcriptionLocales()
{
    static const LanguageTables tables = makeLanguageTables({{u"en", english}});
    return tables;
}

QString transcriptionText(const QString& key)
{
    return lookUpText(transcriptionLocales(), key, QStringLiteral("en"));
}
