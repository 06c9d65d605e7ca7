#include "text/RecorderTexts.h"

namespace {

constexpr TextEntry recorderTextsEnglish[] = {
    {u"discardTitle", u"Discard this recording?"},
    {u"discardMessage",
     u"The recording is still running. Closing now throws the meeting away without a transcript."},
    {u"discardConfirm", u"Discard recording"},
    {u"keepRecording", u"Keep recording"},
    {u"retryTranscription", u"Transcribe again"},
    {u"discardAudio", u"Discard audio"},
    {u"discardTranscribingMessage",
     u"The recording is still being transcribed. Closing now throws the recording and its transcript away."},
    {u"keepTranscribing", u"Keep transcribing"},
    {u"discardKeptTitle", u"Discard the kept audio?"},
    {u"discardKeptMessage",
     u"Part of this recording could not be transcribed, and its audio is kept so you can try again. "
     u"Closing now deletes it."},
    {u"keepAudio", u"Keep the audio"},
    {u"noModelTitle", u"No speech model for {language}"},
    {u"noModelMessage",
     u"This computer has no speech model for {language}, so it cannot transcribe it. Choose another language "
     u"in the language menu below, or install a speech model for it in /usr/share/pocketsphinx/model."},
    {u"useLanguage", u"Use {language}"},
    {u"languageStandsIn", u"This computer has no speech model for {desktop}, so {language} is used."},
    {u"noSoundMonitor", u"No sound monitor"},
    {u"buildBadge", u"build {version} #{build}"},
    {u"systemAudioTitle", u"The computer's sound could not be captured"},
    {u"systemAudioMessage",
     u"Vornelo records the computer's sound from the monitor of its output that the sound server "
     u"(PipeWire or PulseAudio) offers. None was found: check that the sound server runs and offers one, "
     u"then record again."},
};

constexpr TextEntry recorderTextsDutch[] = {
    {u"discardTitle", u"Deze opname weggooien?"},
    {u"discardMessage", u"De opname loopt nog. Nu sluiten gooit de vergadering weg zonder transcript."},
    {u"discardConfirm", u"Opname weggooien"},
    {u"keepRecording", u"Doorgaan met opnemen"},
    {u"retryTranscription", u"Opnieuw transcriberen"},
    {u"discardAudio", u"Audio weggooien"},
    {u"discardTranscribingMessage",
     u"De opname wordt nog getranscribeerd. Nu sluiten gooit de opname en het transcript weg."},
    {u"keepTranscribing", u"Doorgaan met transcriberen"},
    {u"discardKeptTitle", u"De bewaarde audio weggooien?"},
    {u"discardKeptMessage",
     u"Een deel van deze opname kon niet worden getranscribeerd; de audio is bewaard zodat je het opnieuw "
     u"kunt proberen. Nu sluiten verwijdert hem."},
    {u"keepAudio", u"Audio bewaren"},
    {u"noModelTitle", u"Geen spraakmodel voor {language}"},
    {u"noModelMessage", u"Deze computer heeft geen spraakmodel voor {language} en kan het dus niet "
                        u"transcriberen. Kies een andere "
                        u"taal in het taalmenu hieronder, of installeer er een spraakmodel voor in "
                        u"/usr/share/pocketsphinx/model."},
    {u"useLanguage", u"{language} gebruiken"},
    {u"languageStandsIn",
     u"Deze computer heeft geen spraakmodel voor {desktop}, dus wordt {language} gebruikt."},
    {u"noSoundMonitor", u"Geen geluidsmonitor"},
    {u"buildBadge", u"build {version} #{build}"},
    {u"systemAudioTitle", u"Het geluid van de computer kon niet worden opgenomen"},
    {u"systemAudioMessage",
     u"Vornelo neemt het geluid van de computer op via de monitor van de uitvoer die de geluidsserver "
     u"(PipeWire of PulseAudio) aanbiedt. Er is er geen gevonden: controleer of de geluidsserver draait en "
     u"er "
     u"een aanbiedt, en neem dan opnieuw op."},
};

} // namespace

const LanguageTables& recorderLocales()
{
    static const LanguageTables tables =
        makeLanguageTables({{u"en", recorderTextsEnglish}, {u"nl", recorderTextsDutch}});
    return tables;
}

QString recorderText(const QString& key, const QString& lang)
{
    return lookUpText(recorderLocales(), key, lang);
}
