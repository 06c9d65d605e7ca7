/*
 * Provides the updater's messages, from download errors to the version history, through the same
 * lookup as the other text tables. Its language split is unusual: the main array is mostly Dutch
 * yet is registered as the English table, and a small second array overrides four keys for Dutch.
 * Changing a text therefore starts with finding out which of the two arrays answers for that key.
 */
#include "text/UpdaterTexts.h"

namespace {

// These entries reach every language, so a Dutch sentence here is also what an English interface
// shows. Placeholders are filled by name: "downloading" with n 42 gives "Downloaden 42%", its
// percent sign being ordinary text to braces(). "runningVersion" needs both version and build, and
// one without a value would stay visible as written. "restartInOne" exists beside "restartIn"
// because the word for second changes with the number.
constexpr TextEntry fixed[] = {
    // Installation messages.
    {u"downloadFailed", u"De update kon niet worden gedownload."},
    {u"checksumFailed", u"De gedownloade update slaagde niet voor de echtheidscontrole."},
    {u"checksumMissing", u"De update heeft geen geldige checksum en wordt daarom niet geïnstalleerd."},
    {u"untrustedAddress",
     u"De update staat niet op een beveiligd adres (https) en wordt niet geïnstalleerd."},
    {u"unpackFailed", u"Het installatie-bestand kon niet worden geopend."},
    {u"unsafeEntry",
     u"De update bevat een bestand buiten de installatiemap ({name}) en wordt niet geïnstalleerd."},
    {u"noApp", u"De update bevatte geen app."},
    {u"failed", u"Update mislukt: "},
    {u"diskFull", u"De schijf is vol: er is geen ruimte voor de update in {folder}. Maak ruimte vrij en "
                  u"probeer het opnieuw."},
    {u"packageManager",
     u"Vornelo is geïnstalleerd door je pakketbeheerder ({folder}). Updates komen via de pakketbeheerder."},
    {u"notInstalled",
     u"Deze Vornelo draait niet uit een eigen installatiemap ({folder}) en werkt zichzelf niet bij."},
    {u"relaunchFailed",
     u"De nieuwe versie staat klaar, maar kon niet worden gestart ({reason}). Start Vornelo "
     u"zelf opnieuw."},
    // The version row.
    {u"rowTitle", u"Vornelo {version}"},
    {u"checkForUpdates", u"Check for updates"},
    {u"whatsNew", u"What's new"},
    {u"changeVersion", u"Version {version}"},
    {u"updateTo", u"Update to {version}"},
    {u"allUpdates", u"Bekijk alle updates"},
    // The progress block.
    {u"starting", u"Bezig met starten…"},
    {u"downloadDone", u"Download klaar"},
    {u"downloading", u"Downloaden {n}%"},
    {u"verifying", u"Controleren op echtheid"},
    {u"staging", u"Klaarmaken voor installatie"},
    {u"installing", u"Installeren"},
    {u"finished", u"Klaar voor herstart"},
    {u"fetching", u"Versie {version} wordt opgehaald"},
    {u"verifyingDetail", u"We vergelijken de download met onze checksum"},
    {u"stagingDetail", u"De nieuwe app wordt klaargezet"},
    {u"installingDetail", u"Vornelo wordt vervangen door versie {version}"},
    {u"restartInOne", u"Herstart over 1 seconde"},
    {u"restartIn", u"Herstart over {n} seconden"},
    {u"restarting", u"Even wachten, Vornelo start opnieuw…"},
    {u"restartNow", u"Herstart nu"},
    {u"progressName", u"Update progress"},
    // The version history.
    {u"historyTitle", u"Versiegeschiedenis"},
    {u"close", u"Sluiten"},
    {u"historyKicker", u"WAT IS ER NIEUW"},
    {u"historyIntro",
     u"Elke update die we ooit hebben gepubliceerd, in gewone taal. Geen technische details — "
     u"alleen de verbeteringen die jij merkt."},
    {u"runningVersion", u"Jij draait nu versie {version} (build {build})."},
    {u"historyEmptyTitle", u"Geen geschiedenis beschikbaar"},
    {u"historyEmptyHint", u"Open dit scherm één keer met internet zodat we de updates kunnen ophalen."},
    {u"badgeRunning", u"JOUW VERSIE"},
    {u"badgeNewer", u"BESCHIKBAAR"},
    {u"historyVersion", u"Versie {version}"},
    {u"historyBuild", u"build {build}"},
};

// The version row's English texts in the Dutch interface.
constexpr TextEntry versionRowDutch[] = {
    {u"checkForUpdates", u"Controleren op updates"},
    {u"whatsNew", u"Wat is er nieuw"},
    {u"changeVersion", u"Versie {version}"},
    {u"updateTo", u"Bijwerken naar {version}"},
};

} // namespace

const LanguageTables& updaterLocales()
{
    // One table, read for every language through the English fallback; Dutch
    // has the version row's own words.
    static const LanguageTables tables = makeLanguageTables({{u"en", fixed}, {u"nl", versionRowDutch}});
    return tables;
}

// Returns the text unfilled. "whatsNew" gives "Wat is er nieuw" for "nl" and "What's new" for
// "de". "close" has no entry of its own under "nl", so it gives "Sluiten" from the main array for
// both.
QString updaterText(const QString& key, const QString& lang)
{
    return lookUpText(updaterLocales(), key, lang);
}
