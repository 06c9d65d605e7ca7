#include "meetings/TranscriptSegment.h"

#include "text/TextFill.h"
#include "text/TranscriptionTexts.h"

using namespace Qt::StringLiterals;

TranscriptionError::TranscriptionError(Kind kind, QString value) : m_kind(kind), m_value(std::move(value)) {}

TranscriptionError TranscriptionError::recognizerUnavailable(const QString& localeId)
{
    return {Kind::recognizerUnavailable, localeId};
}

TranscriptionError TranscriptionError::failed(const QString& message)
{
    return {Kind::failed, message};
}

TranscriptionError TranscriptionError::notAuthorized()
{
    return {Kind::notAuthorized, {}};
}

TranscriptionError TranscriptionError::empty()
{
    return {Kind::empty, {}};
}

TranscriptionError TranscriptionError::cancelled()
{
    return {Kind::cancelled, {}};
}

QString TranscriptionError::description() const
{
    switch (m_kind) {
    case Kind::recognizerUnavailable:
        return TextFill::braces(transcriptionText(u"recognizerUnavailable"_s), {{u"locale"_s, m_value}});
    case Kind::failed:
        return m_value;
    case Kind::notAuthorized:
        return transcriptionText(u"notAuthorized"_s);
    case Kind::empty:
        return transcriptionText(u"noSpeech"_s);
    case Kind::cancelled:
        return transcriptionText(u"cancelled"_s);
    }
    return m_value;
}
