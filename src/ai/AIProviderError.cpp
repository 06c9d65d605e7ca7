#include "ai/AIProviderError.h"

#include "text/Loc.h"
#include "text/ProviderErrorTexts.h"
#include "text/TextFill.h"

using namespace Qt::StringLiterals;

namespace {

QString providerName(AIProviderError::Provider provider)
{
    switch (provider) {
    case AIProviderError::Provider::openAI:
        return u"OpenAI"_s;
    case AIProviderError::Provider::gemini:
        return u"Gemini"_s;
    }
    Q_UNREACHABLE();
    return {};
}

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
    }
    Q_UNREACHABLE();
    return {};
}

// The provider's own text as a description quotes it: a block reason whole,
// other texts cut short.
QString quoted(AIProviderError::Kind kind, const QString& text)
{
    switch (kind) {
    case AIProviderError::Kind::http:
        return text.left(300);
    case AIProviderError::Kind::blocked:
        return text;
    default:
        return text.left(200);
    }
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

QString AIProviderError::description() const
{
    return TextFill::braces(providerErrorText(textKey(m_kind), Loc::currentCode()),
                            {{u"provider"_s, providerName(m_provider)},
                             {u"status"_s, QString::number(m_status)},
                             {u"text"_s, quoted(m_kind, m_text)}});
}

const char* AIProviderError::what() const noexcept
{
    m_what = description().toUtf8();
    return m_what.constData();
}
