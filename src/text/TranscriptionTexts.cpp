/*
 * Serves the messages of recording and transcription from a single English table. The lookup takes
 * no language, because it asks for "en" itself, and a key that is not in the table comes back
 * unchanged.
 */
#include "text/TranscriptionTexts.h"

namespace {

// Texts with a placeholder are filled by name, while those ending in a colon and a space, such as
// "micFailurePrefix", have none: whatever follows is joined on by the caller, and the final space
// is part of the text. The "wav" entries are lower-case fragments without a full stop, worded to
// read on after a colon rather than to stand as sentences.
constexpr TextEntry transcriptionTextsEnglish[] = {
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
    {u"engineMissing", u"The speech engine could not be loaded: {reason}"},
    {u"youName", u"You"},
    {u"callerName", u"Caller"},
    {u"micFailurePrefix", u"Your mic: "},
    {u"callFailurePrefix", u"Call audio: "},
    {u"partlyTranscribed", u"Part of the audio couldn't be transcribed. "},
    {u"cancelled", u"The transcription was stopped."},
    {u"wavNotWav", u"not a WAV file"},
    {u"wavChunkTooLarge", u"a chunk of the file claims more bytes than the file holds"},
    {u"wavBrokenFormat", u"broken format chunk"},
    {u"wavImplausibleRate", u"the sample rate is not between 4000 and 384000 Hz"},
    {u"wavImplausibleChannels", u"the channel count is not between 1 and 32"},
    {u"wavUnsupportedFormat", u"unsupported sample format (PCM of 8, 16, 24 or 32 bit, or 32-bit float)"},
    {u"wavNoFormat", u"no format before the samples"},
    {u"wavNoSamples", u"no samples in the file"},
    {u"wavCut", u"the samples end before the header says"},
    {u"soundLost",
     u"The sound server stopped, so the recording ended there. What was recorded until then is kept."},
    {u"nothingRecords",
     u"Nothing can be recorded: neither the microphone nor the computer's sound could start."},
};

} // namespace

const LanguageTables& transcriptionLocales()
{
    // The table is stored under "en" because that is the code transcriptionText() passes and the
    // one lookUpText() falls back to.
    static const LanguageTables tables = makeLanguageTables({{u"en", transcriptionTextsEnglish}});
    return tables;
}

QString transcriptionText(const QString& key)
{
    return lookUpText(transcriptionLocales(), key, QStringLiteral("en"));
}
