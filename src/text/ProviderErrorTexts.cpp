/*
 * Supplies the messages for failed requests to a provider, in English and Dutch.
 * providerErrorText() finds one by key and language in tables that are built on first use. It is
 * given no values, so {provider}, {status} and {text} are left for its caller to fill.
 */
#include "text/ProviderErrorTexts.h"

namespace {

// The Bare keys are for failures without a detail text. With status 503, http ends in "returned
// 503: " and the detail, while httpBare ends in "returned 503." and leaves no loose colon.
constexpr TextEntry providerErrorTextsEnglish[] = {
    {u"http", u"{provider} returned {status}: {text}"},
    {u"malformed", u"{provider} returned an answer that could not be read."},
    {u"rateLimited", u"{provider} rate limit: {text}"},
    {u"refused", u"{provider} refused this request: {text}"},
    {u"blocked", u"{provider} blocked this request ({text})."},
    {u"noKey", u"Enter your {provider} API key in Settings to use this provider."},
    {u"timeout", u"{provider} request timed out."},
    {u"truncated", u"{provider} stopped before the answer was finished. Try again."},
    {u"httpBare", u"{provider} returned {status}."},
    {u"rateLimitedBare", u"{provider} rate limit. Try again in a minute."},
    {u"unreachable", u"{provider} could not be reached, or the connection broke off before the answer was "
                     u"complete. Try again."},
    {u"keyUnreadable", u"Your {provider} API key could not be read from the keyring, so nothing was sent. "
                       u"Unlock the keyring, or enter the key again in Settings."},
};

// The keys must equal the English ones. In timeout the hyphen joins the filled-in name to the
// noun, so no space belongs there.
constexpr TextEntry providerErrorTextsDutch[] = {
    {u"http", u"{provider} gaf {status}: {text}"},
    {u"malformed", u"{provider} gaf een antwoord dat niet te lezen was."},
    {u"rateLimited", u"{provider} rate-limit: {text}"},
    {u"refused", u"{provider} weigerde dit verzoek: {text}"},
    {u"blocked", u"{provider} blokkeerde dit verzoek ({text})."},
    {u"noKey", u"Vul je {provider} API-key in via Instellingen om deze provider te gebruiken."},
    {u"timeout", u"{provider}-verzoek timed out."},
    {u"truncated", u"{provider} stopte voordat het antwoord af was. Probeer het opnieuw."},
    {u"httpBare", u"{provider} gaf {status}."},
    {u"rateLimitedBare", u"{provider} rate-limit. Probeer het over een minuut opnieuw."},
    {u"unreachable", u"{provider} was niet bereikbaar, of de verbinding viel weg voordat het antwoord "
                     u"compleet was. Probeer het opnieuw."},
    {u"keyUnreadable", u"Je {provider} API-key kon niet uit de sleutelring worden gelezen, dus er is niets "
                       u"verstuurd. Ontgrendel de sleutelring, of vul de key opnieuw in via Instellingen."},
};

} // namespace

const LanguageTables& providerErrorLocales()
{
    // Here each array is paired with its code by name, so the order of the two does not matter.
    static const LanguageTables tables =
        makeLanguageTables({{u"en", providerErrorTextsEnglish}, {u"nl", providerErrorTextsDutch}});
    return tables;
}

QString providerErrorText(const QString& key, const QString& lang)
{
    return lookUpText(providerErrorLocales(), key, lang);
}
