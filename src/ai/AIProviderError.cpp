/*
 * Turns a failed provider request into an exception whose text is built only when it is asked for.
 * The factories fix the status for their kind and keep the raw text, and with the constructor
 * private they are how callers make an error. description() then takes one path: it decides how
 * much of the raw text may be quoted, uses that result to choose the text key, and fills provider,
 * status and quote into the localised text.
 */
#include "ai/AIProviderError.h"

#include "text/Loc.h"
#include "text/ProviderErrorTexts.h"
#include "text/TextFill.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

QString providerName(AIProviderError::Provider provider)
{
    // No default label, so a compiler that warns about unhandled enumerators points here when a
    // provider is added. A value that matches no case would reach Q_UNREACHABLE, which is
    // undefined behaviour.
    switch (provider) {
    case AIProviderError::Provider::openAI:
        return u"OpenAI"_s;
    case AIProviderError::Provider::gemini:
        return u"Gemini"_s;
    case AIProviderError::Provider::anthropic:
        return u"Anthropic"_s;
    case AIProviderError::Provider::vorneloAI:
        return u"Vornelo AI"_s;
    }
    Q_UNREACHABLE();
    return {};
}

// The returned word is part of the lookup in providerErrorText(), so it must stay in step with the
// keys of those texts; describedKey() may still add a suffix to it.
QString textKey(AIProviderError::Kind kind)
{
    using Kind = AIProviderError::Kind;
    switch (kind) {
    case Kind::http:
        return u"http"_s;
    case Kind::malformed:
        return u"malformed"_s;
    case Kind::rateLimited:
        return u"rateLimited"_s;
    case Kind::refused:
        return u"refused"_s;
    case Kind::blocked:
        return u"blocked"_s;
    case Kind::noKey:
        return u"noKey"_s;
    case Kind::timeout:
        return u"timeout"_s;
    case Kind::truncated:
        return u"truncated"_s;
    case Kind::unreachable:
        return u"unreachable"_s;
    case Kind::keyUnreadable:
        return u"keyUnreadable"_s;
    }
    Q_UNREACHABLE();
    return {};
}

// The message of a provider's error body ({"error": {"message": ...}}, also
// inside a list as Gemini sends it); none when the body is not one.
std::optional<QString> errorMessage(const QString& body)
{
    // A body that does not parse gives a null document, whose object is empty, so it ends at the
    // check for a missing message below.
    QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    // Only the first element counts: [{"error": {"message": "Quota"}}] gives Quota. An element
    // that is not an object becomes an empty one and gives no message.
    if (document.isArray() && !document.array().isEmpty())
        document = QJsonDocument(document.array().first().toObject());
    const QJsonValue error = document.object().value(u"error"_s);
    // An error that is itself a string serves as the message, so {"error": "Bad key"} gives Bad
    // key.
    const QJsonValue message = error.isObject() ? error.toObject().value(u"message"_s) : error;
    if (!message.isString() || message.toString().trimmed().isEmpty())
        return std::nullopt;
    return message.toString().trimmed();
}

// The provider's own text as a description quotes it: a block reason or a
// refusal as sent, cut short; of an answer body only the error's message.
QString quoted(AIProviderError::Kind kind, const QString& text)
{
    switch (kind) {
    case AIProviderError::Kind::blocked:
        return text;
    case AIProviderError::Kind::refused:
        return text.left(200);
    case AIProviderError::Kind::http:
    case AIProviderError::Kind::rateLimited: {
        const qsizetype length = kind == AIProviderError::Kind::http ? 300 : 200;
        // Whatever parses as JSON is reduced to its message, or to nothing when it holds none.
        // Text that does not parse, such as a plain sentence, is quoted from its start up to the
        // limit.
        if (!QJsonDocument::fromJson(text.toUtf8()).isNull())
            return errorMessage(text).value_or(QString()).left(length);
        return text.left(length);
    }
    // A malformed answer's text stays available through text() but is left out of the description;
    // the other kinds that end here are built without text.
    default:
        return {};
    }
}

// A description's key: the one without the quoted text when there is none to quote.
QString describedKey(AIProviderError::Kind kind, const QString& quotedText)
{
    const QString key = textKey(kind);
    // An http error with body {} has nothing to quote and becomes "httpBare", while one with a
    // message stays "http". A refusal keeps the key "refused" even when its text is empty.
    const bool quotes = kind == AIProviderError::Kind::http || kind == AIProviderError::Kind::rateLimited;
    return quotes && quotedText.isEmpty() ? key + u"Bare"_s : key;
}

} // namespace

AIProviderError::AIProviderError(Provider provider, Kind kind, int status, QString text)
    : m_provider(provider), m_kind(kind), m_status(status), m_text(std::move(text))
{}

AIProviderError AIProviderError::http(Provider provider, int status, QString text)
{
    return AIProviderError(provider, Kind::http, status, std::move(text));
}

AIProviderError AIProviderError::malformed(Provider provider, QString text)
{
    return AIProviderError(provider, Kind::malformed, 0, std::move(text));
}

// The status is implied by the kind, so the caller passes none. The kinds built with 0 carry no
// HTTP status.
AIProviderError AIProviderError::rateLimited(Provider provider, QString text)
{
    return AIProviderError(provider, Kind::rateLimited, 429, std::move(text));
}

AIProviderError AIProviderError::refused(Provider provider, QString text)
{
    return AIProviderError(provider, Kind::refused, 0, std::move(text));
}

AIProviderError AIProviderError::blocked(Provider provider, QString reason)
{
    return AIProviderError(provider, Kind::blocked, 0, std::move(reason));
}

AIProviderError AIProviderError::noKey(Provider provider)
{
    return AIProviderError(provider, Kind::noKey, 0, {});
}

AIProviderError AIProviderError::timeout(Provider provider)
{
    return AIProviderError(provider, Kind::timeout, 0, {});
}

AIProviderError AIProviderError::truncated(Provider provider)
{
    return AIProviderError(provider, Kind::truncated, 0, {});
}

AIProviderError AIProviderError::unreachable(Provider provider)
{
    return AIProviderError(provider, Kind::unreachable, 0, {});
}

AIProviderError AIProviderError::keyUnreadable(Provider provider)
{
    return AIProviderError(provider, Kind::keyUnreadable, 0, {});
}

QString AIProviderError::description() const
{
    // The quote comes first because whether it is empty decides which key is looked up.
    const QString text = quoted(m_kind, m_text);
    return TextFill::braces(providerErrorText(describedKey(m_kind, text), Loc::currentCode()),
                            {{u"provider"_s, providerName(m_provider)},
                             {u"status"_s, QString::number(m_status)},
                             {u"text"_s, text}});
}

const char* AIProviderError::what() const noexcept
{
    // The bytes are kept in a mutable member because the returned pointer must outlive this call;
    // it holds until the next what() on the same object or the object's end.
    m_what = description().toUtf8();
    return m_what.constData();
}
