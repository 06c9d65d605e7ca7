/*
 * Holds the wording of the draft review in English and Dutch and looks it up by key.
 * draftReviewText passes the key and language to lookUpText, along with the tables that
 * draftReviewLocales builds on its first call and then reuses. Texts come back with their
 * placeholders still in braces, so the caller puts in names and times afterwards.
 */
#include "text/DraftReviewTexts.h"

namespace {

// timeOnPicked and timeInProject are timeOn cut in two around its task: "min on" comes before it
// and "· {project}" after it. Reword the three together, or the two forms of the line drift apart.
constexpr TextEntry draftReviewTextsEnglish[] = {
    {u"newProject", u"New project"},
    {u"existingProject", u"Exists"},
    {u"selectedProject", u"Selected project"},
    {u"existingNote", u"Already there: only the new tasks and time below are added to it."},
    {u"newTask", u"New"},
    {u"existingTask", u"Exists"},
    {u"taskLogged", u"{time} logged"},
    {u"rate", u"Per hour"},
    {u"price", u"Fixed price"},
    {u"team", u"Team"},
    {u"noTeam", u"No team"},
    {u"minutes", u"Minutes"},
    {u"timeOn", u"min on {task} \u00b7 {project}"},
    {u"timeOnPicked", u"min on"},
    {u"timeInProject", u"\u00b7 {project}"},
    {u"taskOfTime", u"Task of the time"},
    {u"loggedAlready", u"Logged at {time} already: not logged again."},
    {u"noTaskForTime", u"No task found for this time: it is not logged."},
    {u"remove", u"Remove {name}"},
    {u"removeDescription", u"Remove the description of {name}"},
    {u"rateOf", u"Hourly rate of {name}"},
    {u"priceOf", u"Fixed price of {name}"},
    {u"teamOf", u"Team of {name}"},
    {u"minutesOf", u"Minutes of {name}"},
    {u"time", u"Time"},
};

// Has the same 25 keys as the English table, but a placeholder may stand elsewhere in the text:
// "Remove {name}" becomes "{name} weghalen". Fill it in place; adding the name at the end would
// only suit English.
constexpr TextEntry draftReviewTextsDutch[] = {
    {u"newProject", u"Nieuw project"},
    {u"existingProject", u"Bestaat al"},
    {u"selectedProject", u"Gekozen project"},
    {u"existingNote", u"Bestaat al: alleen de nieuwe taken en tijd hieronder komen erbij."},
    {u"newTask", u"Nieuw"},
    {u"existingTask", u"Bestaat al"},
    {u"taskLogged", u"{time} geschreven"},
    {u"rate", u"Per uur"},
    {u"price", u"Vaste prijs"},
    {u"team", u"Team"},
    {u"noTeam", u"Geen team"},
    {u"minutes", u"Minuten"},
    {u"timeOn", u"min op {task} \u00b7 {project}"},
    {u"timeOnPicked", u"min op"},
    {u"timeInProject", u"\u00b7 {project}"},
    {u"taskOfTime", u"Taak van de tijd"},
    {u"loggedAlready", u"Om {time} al geschreven: niet nog eens."},
    {u"noTaskForTime", u"Geen taak gevonden voor deze tijd: hij wordt niet geschreven."},
    {u"remove", u"{name} weghalen"},
    {u"removeDescription", u"Omschrijving van {name} weghalen"},
    {u"rateOf", u"Uurtarief van {name}"},
    {u"priceOf", u"Vaste prijs van {name}"},
    {u"teamOf", u"Team van {name}"},
    {u"minutesOf", u"Minuten van {name}"},
    {u"time", u"Tijd"},
};

} // namespace

const LanguageTables& draftReviewLocales()
{
    // Initialised once, even when several threads make the first call together, and kept until the
    // program exits, so the returned reference stays valid between calls.
    static const LanguageTables tables =
        makeLanguageTables({{u"en", draftReviewTextsEnglish}, {u"nl", draftReviewTextsDutch}});
    return tables;
}

QString draftReviewText(const QString& key, const QString& lang)
{
    return lookUpText(draftReviewLocales(), key, lang);
}
