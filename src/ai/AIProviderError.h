#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed request to a provider reached with the user's own key (OpenAI,
// Gemini; Anthropic where the gateway knows it went there), and a request
// that never got an answer from the service it went to. Its description
// names the provider and is in the interface language, and never quotes a
// raw JSON body: of an error answer it shows the provider's own message.
class AIProviderError : public std::exception
{
public:
    enum class Provider { openAI, gemini, anthropic, vorneloAI };

    enum class Kind {
        http,          // an error status other than 429, or an "error" object in the answer
        malformed,     // an answer that cannot be used
        rateLimited,   // status 429
        refused,       // the model refused; the text is its refusal (OpenAI)
        blocked,       // the prompt or the answer was blocked; the text is the reason (Gemini)
        noKey,         // no key for the provider
        timeout,       // no answer in time
        truncated,     // the answer ran out of tokens
        unreachable,   // no connection, or it broke off before the answer was complete
        keyUnreadable, // the user's key is in a keyring that could not be read: nothing was sent
    };

    static AIProviderError http(Provider provider, int status, QString text);
    static AIProviderError malformed(Provider provider, QString text);
    static AIProviderError rateLimited(Provider provider, QString text);
    static AIProviderError refused(Provider provider, QString text);
    static AIProviderError blocked(Provider provider, QString reason);
    static AIProviderError noKey(Provider provider);
    static AIProviderError timeout(Provider provider);
    static AIProviderError truncated(Provider provider);
    static AIProviderError unreachable(Provider provider);
    static AIProviderError keyUnreadable(Provider provider);

    Provider provider() const { return m_provider; }
    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const QString& text() const { return m_text; }

    QString description() const;
    const char* what() const noexcept override;

private:
    AIProviderError(Provider provider, Kind kind, int status, QString text);

    Provider m_provider;
    Kind m_kind;
    int m_status = 0;
    QString m_text;
    mutable QByteArray m_what;
};
