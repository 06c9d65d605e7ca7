/*
 * Supplies the wording for managing teams, answering invitations and viewing a team's activity and
 * chart, in a full English table and a shorter Dutch one. teamScreenLocales pairs each array with
 * its language code and hands out one shared object. Two placeholder styles are in use: "%lld" and
 * "%@" are filled by position, while {team} and {role} in invitationLine are filled by name.
 * Neither is the "%1" form that QString::arg expects.
 */
#include "text/FeatureTexts.h"

namespace {

// The teams sheet, its invitations, the team activity dashboard and the
// project chart card's heatmap. The dashboard's and the heatmap's texts and
// the role names of the invite card are English in every language but Dutch,
// which has the dashboard's titles (its window's and its hero's), its empty
// state and the texts of the project chart card that the main window shows.

constexpr TextEntry teamScreenTextsEnglish[] = {
    {u"teamsSubtitle", u"Work together: share projects, invite people, see who is on what."},
    {u"yourTeams", u"Your teams"},
    {u"noTeams", u"No teams yet. Create your first one below."},
    {u"newTeamName", u"New team name"},
    {u"teamCounts", u"%lld member(s) · %lld project(s)"},
    {u"members", u"Members"},
    {u"membersCount", u"Members (%lld)"},
    {u"noMembers", u"No members yet."},
    {u"invited", u"Invited"},
    {u"active", u"Active"},
    {u"inviteByEmail", u"Invite by email"},
    {u"inviteSample", u"name@example.com"},
    {u"roleEditor", u"Editor"},
    {u"roleViewer", u"Viewer"},
    {u"roleOwner", u"Owner"},
    {u"invite", u"Invite"},
    {u"teamProjects", u"Team projects (%lld)"},
    {u"noTeamProjects", u"No projects yet. Open a project's menu and pick \"Assign to team\"."},
    {u"tasksCount", u"%lld tasks"},
    {u"invitations", u"Invitations"},
    {u"invitationLine", u"{team} invited you as {role}."},
    {u"accept", u"Accept"},
    {u"decline", u"Decline"},
    {u"teamActivity", u"Team activity"},
    {u"activityTitle", u"Team activity"},
    {u"activitySubtitle", u"Who is tracking what, right now and over the last week."},
    {u"pickTeam", u"Pick team"},
    {u"pickTeamHint", u"Pick a team from the menu above."},
    {u"noTeamsTitle", u"No teams yet"},
    {u"noTeamsHint", u"Open Teams from the avatar menu, create one and invite by email."},
    {u"tileMembers", u"MEMBERS"},
    {u"tileRunning", u"RUNNING"},
    {u"tileProjects", u"PROJECTS"},
    {u"tileToday", u"TODAY"},
    {u"tileWeek", u"7 DAYS"},
    {u"idle", u"Idle"},
    {u"runningTask", u"Running: %@"},
    {u"todayWeek", u"today · 7d %@"},
    {u"projectsCount", u"Projects (%lld)"},
    {u"noActivityProjects", u"None yet. Assign a project from its toolbar menu."},
    {u"hideChart", u"Hide chart"},
    {u"showChart", u"Show chart"},
    {u"hoverHint", u"Hover any square to see what happened that day."},
    {u"noTimeLogged", u"No time logged."},
    {u"total", u"Total"},
    {u"less", u"Less"},
    {u"more", u"More"},
    {u"busiestDay", u"Busiest day: %@"},
};

// Has 30 of the 48 English keys, so a key missing here is not by itself a slip. teamCounts takes
// two numbers in a fixed order, members and then projects: 3 and 2 give "3 lid/leden · 2
// project(en)". Swapping the two halves would silently swap the numbers. teamActivity and
// activityTitle read the same in English but differ here, so they need to stay separate keys.
// noTeamProjects quotes a menu item, so its wording should follow that menu's Dutch label.
constexpr TextEntry teamScreenTextsDutch[] = {
    {u"teamsSubtitle", u"Werk samen: deel projecten, nodig mensen uit, zie wie waarmee bezig is."},
    {u"yourTeams", u"Jouw teams"},
    {u"noTeams", u"Nog geen teams. Maak hieronder je eerste aan."},
    {u"newTeamName", u"Naam van nieuw team"},
    {u"teamCounts", u"%lld lid/leden · %lld project(en)"},
    {u"membersCount", u"Leden (%lld)"},
    {u"noMembers", u"Nog geen leden."},
    {u"invited", u"Uitgenodigd"},
    {u"active", u"Actief"},
    {u"inviteByEmail", u"Uitnodigen per e-mail"},
    {u"inviteSample", u"naam@voorbeeld.nl"},
    {u"invite", u"Uitnodigen"},
    {u"teamProjects", u"Teamprojecten (%lld)"},
    {u"noTeamProjects", u"Nog geen projecten. Open het menu van een project en kies \"Toewijzen aan team\"."},
    {u"tasksCount", u"%lld taken"},
    {u"invitations", u"Uitnodigingen"},
    {u"invitationLine", u"{team} heeft je uitgenodigd als {role}."},
    {u"accept", u"Accepteren"},
    {u"decline", u"Weigeren"},
    {u"teamActivity", u"Teamactiviteit"},
    {u"activityTitle", u"Team-activiteit"},
    {u"noTeamsTitle", u"Nog geen teams"},
    {u"hideChart", u"Grafiek verbergen"},
    {u"showChart", u"Grafiek tonen"},
    {u"hoverHint", u"Wijs een vakje aan om te zien wat er die dag gebeurde."},
    {u"noTimeLogged", u"Geen tijd geregistreerd."},
    {u"total", u"Totaal"},
    {u"less", u"Minder"},
    {u"more", u"Meer"},
    {u"busiestDay", u"Drukste dag: %@"},
};

} // namespace

// Unlike the nine-language tables, this set names only "en" and "nl"; a further language needs its
// own array and its own pair here.
const LanguageTables& teamScreenLocales()
{
    // Built on the first call and then reused. Each array travels with its code, so what matters
    // here is that the code matches the array beside it. The arrays may differ in length, as these
    // two do.
    static const LanguageTables tables =
        makeLanguageTables({{u"en", teamScreenTextsEnglish}, {u"nl", teamScreenTextsDutch}});
    // The same object goes to each caller, so the reference stays valid between calls.
    return tables;
}
