/*
 * Holds the English and Dutch texts of the timer's windows as constant arrays and serves them
 * through one shared set of tables. The first request builds the tables from both arrays; later
 * ones read the same object. A text comes back with its placeholders still in it, so the caller
 * has to fill "{task}" or "{query}" before showing it.
 */
#include "text/TimerScreenTexts.h"

namespace {

// This array is also the fallback for every language other than Dutch, so a key left out here
// would show as the bare key there. Keys are plain strings that the compiler does not compare with
// their callers, so renaming one means changing the Dutch array and the callers too. Placeholder
// names must match the names the caller puts in its map: with query set to "tax", "noTasksMatch"
// becomes: No tasks match "tax".
constexpr TextEntry timerScreenTextsEnglish[] = {
    // The tray and its menu bar window
    {u"appName", u"Vornelo"},
    {u"showTimerWindow", u"Show timer window"},
    {u"showFloatingWidget", u"Show floating widget"},
    {u"openMainWindow", u"Open main window"},
    {u"trayRunning", u"Vornelo: {task}"},
    {u"trayIdle", u"Vornelo: no timer running"},
    {u"liveSync", u"Live sync"},
    {u"signInFromMain", u"Sign in from the main window."},
    {u"menuIdle", u"Geen timer actief"},
    {u"runningTag", u"RUNNING"},
    {u"trackedTime", u"Tracked time"},
    {u"stop", u"Stop"},
    {u"figureToday", u"TODAY"},
    {u"figureEarnedToday", u"EARNED TODAY"},
    {u"figureThisWeek", u"THIS WEEK"},
    {u"figureEarnedWeek", u"EARNED WEEK"},
    {u"refreshNow", u"Refresh now"},
    {u"signOut", u"Sign out"},
    {u"syncLive", u"Live"},
    {u"syncPoll", u"Poll"},
    // The floating widget and the sticky bar
    {u"runningTimer", u"Running timer"},
    {u"noTimerRunning", u"No timer running"},
    {u"idleHint", u"Use Prev / Next or the switcher to start one"},
    {u"previousTask", u"Previous task"},
    {u"startSelectedTask", u"Start selected task"},
    {u"nextTask", u"Next task"},
    {u"newTask", u"New task"},
    {u"searchTasks", u"Search tasks"},
    {u"switcher", u"Switcher"},
    {u"hideWidget", u"Hide widget"},
    {u"stopTimer", u"Stop timer"},
    {u"openThisTask", u"Open this task"},
    // The task switcher
    {u"searchAllProjects", u"Search tasks across all projects"},
    {u"clearSearch", u"Clear search"},
    {u"projects", u"Projects"},
    {u"tasks", u"Tasks"},
    {u"noTasksHere", u"No tasks here."},
    {u"searchResults", u"Search results"},
    {u"noTasksMatch", u"No tasks match \"{query}\"."},
    // The quick-task composer
    {u"quickTask", u"Quick task"},
    {u"close", u"Close"},
    {u"project", u"Project"},
    {u"title", u"Title"},
    {u"titleHint", u"Type a task and press Enter"},
    {u"estimate", u"Estimate"},
    {u"priority", u"Priority"},
    {u"priorityLow", u"Low"},
    {u"priorityMedium", u"Med"},
    {u"priorityHigh", u"High"},
    {u"add", u"Add"},
    {u"addAndStart", u"Add and start"},
    {u"pickProject", u"Pick a project"},
};

// Carries the same keys as the English array. A key missing here would not fail but quietly show
// the English text. Placeholder names stay untranslated, since one map of values serves both
// languages: "{task}" in "trayRunning" must not become a Dutch word, or braces() would leave it
// standing in the text.
constexpr TextEntry timerScreenTextsDutch[] = {
    {u"appName", u"Vornelo"},
    {u"showTimerWindow", u"Timervenster tonen"},
    {u"showFloatingWidget", u"Zwevende widget tonen"},
    {u"openMainWindow", u"Hoofdvenster openen"},
    {u"trayRunning", u"Vornelo: {task}"},
    {u"trayIdle", u"Vornelo: geen timer actief"},
    {u"liveSync", u"Live synchronisatie"},
    {u"signInFromMain", u"Log in vanuit het hoofdvenster."},
    {u"menuIdle", u"Geen timer actief"},
    {u"runningTag", u"LOOPT"},
    {u"trackedTime", u"Bijgehouden tijd"},
    {u"stop", u"Stop"},
    {u"figureToday", u"VANDAAG"},
    {u"figureEarnedToday", u"VERDIEND VANDAAG"},
    {u"figureThisWeek", u"DEZE WEEK"},
    {u"figureEarnedWeek", u"VERDIEND WEEK"},
    {u"refreshNow", u"Nu verversen"},
    {u"signOut", u"Uitloggen"},
    {u"syncLive", u"Live"},
    {u"syncPoll", u"Peilen"},
    {u"runningTimer", u"Lopende timer"},
    {u"noTimerRunning", u"Geen timer actief"},
    {u"idleHint", u"Start er een met Vorige / Volgende of de wisselaar"},
    {u"previousTask", u"Vorige taak"},
    {u"startSelectedTask", u"Gekozen taak starten"},
    {u"nextTask", u"Volgende taak"},
    {u"newTask", u"Nieuwe taak"},
    {u"searchTasks", u"Taken zoeken"},
    {u"switcher", u"Wisselaar"},
    {u"hideWidget", u"Widget verbergen"},
    {u"stopTimer", u"Timer stoppen"},
    {u"openThisTask", u"Deze taak openen"},
    {u"searchAllProjects", u"Zoek taken in alle projecten"},
    {u"clearSearch", u"Zoekveld wissen"},
    {u"projects", u"Projecten"},
    {u"tasks", u"Taken"},
    {u"noTasksHere", u"Geen taken hier."},
    {u"searchResults", u"Zoekresultaten"},
    {u"noTasksMatch", u"Geen taken gevonden voor \"{query}\"."},
    {u"quickTask", u"Snelle taak"},
    {u"close", u"Sluiten"},
    {u"project", u"Project"},
    {u"title", u"Titel"},
    {u"titleHint", u"Typ een taak en druk op Enter"},
    {u"estimate", u"Schatting"},
    {u"priority", u"Prioriteit"},
    {u"priorityLow", u"Laag"},
    {u"priorityMedium", u"Gem"},
    {u"priorityHigh", u"Hoog"},
    {u"add", u"Toevoegen"},
    {u"addAndStart", u"Toevoegen en starten"},
    {u"pickProject", u"Kies een project"},
};

} // namespace

const LanguageTables& timerScreenLocales()
{
    // Built at the first call and kept for the rest of the program, so the returned reference can
    // be held. The language guarantees a single initialisation even when several threads arrive at
    // once. The codes given here are what callers must pass as the language.
    static const LanguageTables tables =
        makeLanguageTables({{u"en", timerScreenTextsEnglish}, {u"nl", timerScreenTextsDutch}});
    return tables;
}

QString timerScreenText(const QString& key, const QString& lang)
{
    // With "nl", "stopTimer" gives "Timer stoppen"; with "de", which has no table here, it gives
    // "Stop timer".
    return lookUpText(timerScreenLocales(), key, lang);
}
