#include "text/FeatureTexts.h"

namespace {

// The settings window's own texts beside the general table: why a save did
// not go through, the travel card's captions and modes, the speech card's
// note, and the calendars the import reads. Placeholders: "{capture}",
// "{meeting}", "{field}".

constexpr TextEntry settingsTextsEnglish[] = {
    {u"saveFailedProfile", u"Not saved: the profile could not be written."},
    {u"saveFailedTravel", u"Not saved: the travel settings could not be written."},
    {u"profileFieldTooLong", u"{field} is too long. Shorten it and save again."},
    {u"tripsRatePerKm", u"Price per km"},
    {u"tripsDefaultMode", u"Usually travel by"},
    {u"tripModeCar", u"Car"},
    {u"tripModeBike", u"Bike"},
    {u"tripModeWalk", u"Walk"},
    {u"tripModeTransit", u"Transit"},
    {u"tripModeOther", u"Other"},
    {u"speechClassicOnly",
     u"This version recognises speech on this computer with the Classic engine, in the languages it has a "
     u"speech model for: {languages}. The newer on-device engine is not part of this version; your choice "
     u"is kept for when it is."},
    {u"speechNoModels",
     u"This version recognises speech on this computer with the Classic engine, but this computer has no "
     u"speech model yet: install one in /usr/share/pocketsphinx/model. The newer on-device engine is not "
     u"part of this version; your choice is kept for when it is."},
    {u"speechLocales", u"Languages: {capture} (capture), {meeting} (meetings)."},
    {u"speechNoModel", u"{language}, no speech model on this computer"},
    {u"calendarsTitle", u"Calendars"},
    {u"calendarsNote", u"Calendar import reads your desktop's local calendars and the files and folders "
                       u"below. It never changes "
                       u"them."},
    {u"calendarsNone", u"No files or folders added."},
    {u"calendarsAddFile", u"Add .ics file…"},
    {u"calendarsAddFolder", u"Add folder…"},
    {u"calendarsRemove", u"Remove"},
    // The AI provider rows, in the interface language. Placeholder: "{host}".
    {u"providerAutoTitle", u"Automatic (recommended)"},
    {u"providerAutoDesc", u"Claude CLI first, otherwise Vornelo AI in the cloud."},
    {u"providerCliTitle", u"Claude CLI only"},
    {u"providerCliDesc", u"Everything local through your own Claude subscription. No network."},
    {u"providerCloudTitle", u"Vornelo AI only"},
    {u"providerCloudDesc", u"Always through our secure proxy. The CLI is ignored."},
    {u"providerAnthropicTitle", u"Anthropic \u2014 own API key"},
    {u"providerAnthropicDesc", u"Your key. Straight to {host}. No Vornelo in between."},
    {u"providerOpenAITitle", u"OpenAI \u2014 own API key"},
    {u"providerOpenAIDesc", u"Your key. Straight to OpenAI."},
    {u"providerGeminiTitle", u"Google Gemini \u2014 own API key"},
    {u"providerGeminiDesc", u"Your key. Straight to Google Gemini (generous free tier)."},
    // The rest of the AI provider card and its panels: fixed Dutch texts,
    // shown as they stand in every interface language. Placeholders:
    // "{host}", "{prefix}", "{path}".
    {u"providerBackend", u"BACKEND"},
    {u"badgePrimary", u"PRIMAIR"},
    {u"badgeFallback", u"FALLBACK"},
    {u"badgeOwnChoice", u"EIGEN KEUZE"},
    {u"summaryCloud", u"{host} / functions / vornelo-ai"},
    {u"summaryOwnKey", u"{host} (eigen {prefix}* key)"},
    {u"summaryGemini", u"{host} (eigen key)"},
    {u"cliFound", u"Claude CLI gevonden"},
    {u"cliMissing", u"Claude CLI niet gevonden"},
    {u"cliHintFound",
     u"Vornelo gebruikt je eigen Claude-abonnement. Alles blijft lokaal op deze computer. Log in met "
     u"`claude login` in een terminal als de CLI om autorisatie vraagt."},
    {u"cliHintMissing", u"Installeer Claude Code en log in om alles lokaal te draaien. Zonder CLI vallen we "
                        u"automatisch terug op Vornelo AI in de cloud."},
    {u"cliInstall", u"Installeer Claude Code"},
    {u"cliPick", u"Kies handmatig pad\u2026"},
    {u"cliSearch", u"Opnieuw zoeken"},
    {u"cliOverride", u"Override: {path}"},
    {u"cliPickTitle", u"Kies het Claude CLI binary"},
    {u"cloudTitle", u"Vornelo AI cloud-proxy"},
    {u"cloudText",
     u"Alle AI-verzoeken gaan via onze Edge Function `vornelo-ai`. We bewaren geen API-key in de app "
     u"zelf. Vereist een ingelogd Vornelo-account."},
    {u"keyTitleAnthropic", u"Anthropic API-key"},
    {u"keyTitleOpenAI", u"OpenAI API-key"},
    {u"keyTitleGemini", u"Google Gemini API-key"},
    {u"keyNote", u"Vornelo stuurt direct naar {host}"},
    {u"keyNoteAnthropic", u" met jouw key. Niets gaat via onze server."},
    {u"keyNoteOpenAI", u" met jouw key. Je betaalt rechtstreeks bij OpenAI."},
    {u"keyNoteGemini", u" met jouw key. Gemini heeft een ruime gratis laag."},
    {u"keyStored", u"Bewaard in de sleutelring. Nooit in plain text in instellingen."},
    {u"keyGenerate", u"Genereer key"},
    {u"keyModel", u"MODEL"},
    // The diagnostics sheet's window title (its content is English in every language).
    {u"diagnosticsTitle", u"Diagnostics"},
    // The own-key panel on a key that the keyring would not give, in the interface language.
    {u"keyUnreadable", u"Your key could not be read from the keyring (it is locked, its unlock was declined, "
                       u"or no keyring is running). Nothing is sent until you unlock it or enter the key "
                       u"again."},
};

constexpr TextEntry settingsTextsDutch[] = {
    {u"diagnosticsTitle", u"Diagnose"},
    {u"saveFailedProfile", u"Niet opgeslagen: het profiel kon niet worden bewaard."},
    {u"saveFailedTravel", u"Niet opgeslagen: de reisinstellingen konden niet worden bewaard."},
    {u"profileFieldTooLong", u"{field} is te lang. Maak het korter en sla opnieuw op."},
    {u"tripsRatePerKm", u"Prijs per km"},
    {u"tripsDefaultMode", u"Meestal met"},
    {u"tripModeCar", u"Auto"},
    {u"tripModeBike", u"Fiets"},
    {u"tripModeWalk", u"Lopen"},
    {u"tripModeTransit", u"OV"},
    {u"tripModeOther", u"Anders"},
    {u"speechClassicOnly",
     u"Deze versie herkent spraak op deze computer met de klassieke herkenning, in de talen waarvoor er een "
     u"spraakmodel is: {languages}. De nieuwere herkenning op het apparaat zit niet in deze versie; je keuze "
     u"blijft bewaard voor later."},
    {u"speechNoModels",
     u"Deze versie herkent spraak op deze computer met de klassieke herkenning, maar deze computer heeft nog "
     u"geen spraakmodel: installeer er een in /usr/share/pocketsphinx/model. De nieuwere herkenning op het "
     u"apparaat zit niet in deze versie; je keuze blijft bewaard voor later."},
    {u"speechLocales", u"Talen: {capture} (vastleggen), {meeting} (vergaderingen)."},
    {u"speechNoModel", u"{language}, geen spraakmodel op deze computer"},
    {u"calendarsTitle", u"Agenda's"},
    {u"calendarsNote", u"Agenda-import leest de lokale agenda's van je bureaublad en de bestanden en mappen "
                       u"hieronder. Het wijzigt "
                       u"ze nooit."},
    {u"calendarsNone", u"Geen bestanden of mappen toegevoegd."},
    {u"calendarsAddFile", u"Voeg .ics-bestand toe…"},
    {u"calendarsAddFolder", u"Voeg map toe…"},
    {u"calendarsRemove", u"Verwijder"},
    {u"providerAutoTitle", u"Automatisch (aanbevolen)"},
    {u"providerAutoDesc", u"Claude CLI eerst, anders Vornelo AI in de cloud."},
    {u"providerCliTitle", u"Claude CLI alleen"},
    {u"providerCliDesc", u"Alles lokaal via je eigen Claude-abonnement. Geen netwerk."},
    {u"providerCloudTitle", u"Vornelo AI alleen"},
    {u"providerCloudDesc", u"Altijd via onze beveiligde proxy. CLI wordt genegeerd."},
    {u"providerAnthropicTitle", u"Anthropic \u2014 eigen API-key"},
    {u"providerAnthropicDesc", u"Jouw key. Direct naar {host}. Geen Vornelo ertussen."},
    {u"providerOpenAITitle", u"OpenAI \u2014 eigen API-key"},
    {u"providerOpenAIDesc", u"Jouw key. Direct naar OpenAI."},
    {u"providerGeminiTitle", u"Google Gemini \u2014 eigen API-key"},
    {u"providerGeminiDesc", u"Jouw key. Direct naar Google Gemini (genereuze gratis laag)."},
    {u"keyUnreadable",
     u"Je key kon niet uit de sleutelring worden gelezen (die is vergrendeld, het "
     u"ontgrendelen werd geweigerd, of er draait geen sleutelring). Er wordt niets verstuurd "
     u"tot je hem ontgrendelt of de key opnieuw invult."},
};

} // namespace

const LanguageTables& settingsLocales()
{
    static const LanguageTables tables =
        makeLanguageTables({{u"en", settingsTextsEnglish}, {u"nl", settingsTextsDutch}});
    return tables;
}
