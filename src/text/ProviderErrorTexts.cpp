#include "text/ProviderErrorTexts.h"

namespace {

constexpr TextEntry providerErrorTextsEnglish[] = {
    {u"http", u"{provider} returned {status}: {text}"},
    {u"malformed", u"{provider} returned unreadable JSON: {text}"},
    {u"rateLimited", u"{provider} rate limit: {text}"},
    {u"refused", u"{provider} refused this request: {text}"},
    {u"blocked", u"{provider} blocked this request ({text})."},
    {u"noKey", u"Enter your {provider} API key in Settings to use this provider."},
    {u"timeout", u"{provider} request timed out."},
    {u"truncated", u"{provider} stopped before the answer was finished. Try again."},
};

constexpr TextEntry providerErrorTextsDutch[] = {
    {u"http", u"{provider} gaf {status}: {text}"},
    {u"malformed", u"{provider} gaf onleesbare JSON: {text}"},
    {u"rateLimited", u"{provider} rate-limit: {text}"},
    {u"refused", u"{provider} weigerde dit verzoek: {text}"},
    {u"blocked", u"{provider} blokkeerde dit verzoek ({text})."},
    {u"noKey", u"Vul je {provider} API-key in via Instellingen om deze provider te gebruiken."},
    {u"timeout", u"{provider}-verzoek timed out."},
    {u"truncated", u"{provider} stopte voordat het antwoord af was. Probeer het opnieuw."},
};

} // namespace

const LanguageTables& providerErrorLocales()
{
    static const LanguageTables tables =
        makeLanguageTables({{u"en", providerErrorTextsEnglish}, {u"nl", providerErrorTextsDutch}});
    return tables;
}

QString providerErrorText(const QString& key, const QString& lang)
{
    return lookUpText(providerErrorLocales(), key, lang);
}
