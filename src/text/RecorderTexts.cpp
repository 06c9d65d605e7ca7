#include "text/RecorderTexts.h"

namespace {

constexpr TextEntry english[] = {
    {u"discardTitle", u"Discard this recording?"},
    {u"discardMessage",
     u"The recording is still running. Closing now throws the meeting away without a transcript."},
    {u"discardConfirm", u"Discard recording"},
    {u"keepRecording", u"Keep recording"},
    {u"retryTranscription", u"Transcribe again"},
    {u"discardAudio", u"Discard audio"},
};

constexpr TextEntry dutch[] = {
    {u"discardTitle", u"Deze opname weggooien?"},
    {u"discardMessage", u"De opname loopt nog. Nu sluiten gooit de vergadering weg zonder transcript."},
    {u"discardConfirm", u"Opname weggooien"},
    {u"keepRecording", u"Doorgaan met opnemen"},
    {u"retryTranscription", u"Opnieuw transcriberen"},
    {u"discardAudio", u"Audio weggooien"},
};

} // namespace

const LanguageTables& recorderLocales()
{
    static const LanguageTables tables = makeLanguageTables({{u"en", english}, {u"nl", dutch}});
    return tables;
}

QString recorderText(const QString& key, const QString& lang)
{
    return lookUpText(recorderLocales(), key, lang);
}
