#include "text/FeatureTexts.h"

namespace {

// Coding-session tracking: the rows it writes and its three screens. The
// screens show these texts as written, in every interface language, but for
// the tracking sheet's window title.

constexpr TextEntry sessionTextsEnglish[] = {
    // Rows written for logged work.
    {u"segmentFallbackTitle", u"Claude segment "},
    {u"sessionFallbackTitle", u"Claude session"},
    {u"taskTitlePrefix", u"[AI] "},
    {u"burstSession", u"Claude Code session {id}, segment {n} of {count}"},
    {u"burstFolder", u"Working dir: {path}"},
    {u"burstPrompts", u"Prompts in this segment: {n}"},
    {u"burstWindow", u"Window: {range}"},
    {u"reviewPrompts", u"Prompts: {n}"},
    {u"projectForFolder", u"Auto-created for Claude sessions in {path}"},
    {u"projectForSession", u"Auto-created for Claude session {id}"},

    // The tracking settings sheet.
    {u"trackTitle", u"Auto-track Claude sessions"},
    // The tracking settings sheet's window, named in the interface language.
    {u"trackWindowTitle", u"Auto-track Claude sessions"},
    {u"trackSubtitle", u"Turn your local Claude Code sessions into billable time entries, automatically."},
    {u"trackHowTitle", u"Hoe het werkt"},
    {u"trackHow1", u"Every minute Vornelo scans your local Claude Code sessions (~/.claude/projects/) and "
                   u"turns each one into a "
                   u"billable time entry on the matching Vornelo project."},
    {u"trackHow2",
     u"Sessions are tied to their working directory. You map each working dir to one of your projects once; "
     u"from "
     u"then on every new conversation in that repo logs automatically. Idle gaps longer than 5 minutes are "
     u"excluded so an overnight pause does not bill 8 hours."},
    {u"trackHow3", u"Resulting tasks are prefixed [AI] so you can tell a client exactly what part of the "
                   u"work was AI-assisted."},
    {u"trackOnTitle", u"Auto-tracking is ON"},
    {u"trackOnText", u"Polling every minute. You can map working dirs below."},
    {u"trackOffTitle", u"Auto-tracking is OFF"},
    {u"trackOffText", u"Turn it on to start auto-creating tasks from your Claude sessions."},
    {u"trackSwitch", u"Auto-tracking"},
    {u"statLastScan", u"LAST SCAN"},
    {u"statNever", u"never"},
    {u"statFound", u"FOUND"},
    {u"statLogged", u"LOGGED"},
    {u"statMapped", u"MAPPED PATHS"},
    {u"rescanNl", u"Opnieuw scannen"},
    {u"pendingTitle", u"Koppel een project aan elke Claude-werkmap"},
    {u"pendingText", u"These directories have Claude sessions waiting to be logged. Pick a Vornelo project "
                     u"(or Ignore) for each."},
    {u"pendingOne", u"{n} session . {time} active"},
    {u"pendingMany", u"{n} sessions . {time} active"},
    {u"map", u"Map"},
    {u"change", u"Change"},
    {u"ignoreFolder", u"Ignore this folder"},
    {u"mappedTitle", u"Active mappings ({n})"},
    {u"mappedTo", u"\u2192 {name}"},
    {u"projectDeleted", u"(project deleted)"},
    {u"removeMapping", u"Remove mapping"},
    {u"resetTitle", u"Reset"},
    {u"reimportAll", u"Re-import all sessions"},
    {u"reimportNote",
     u"Re-runs every mapping over the full history. Useful right after you first map a path."},

    // The AI sessions page.
    {u"pageTitle", u"AI sessions"},
    {u"pageSubtitle",
     u"Every Claude Code conversation on this computer shows up here. Map a repo once and future "
     u"sessions auto-log to "
     u"that project."},
    {u"captionOn", u"Auto-track ON"},
    {u"captionOff", u"Auto-track OFF"},
    {u"rescan", u"Rescan"},
    {u"statToday", u"TODAY"},
    {u"statSessions", u"SESSIONS"},
    {u"statRepos", u"REPOS"},
    {u"statPrompts", u"PROMPTS"},
    {u"statIdleGap", u"IDLE GAP"},
    {u"minutes", u"{n} min"},
    {u"tune", u"Tune"},
    {u"tuneHelp",
     u"Gaps longer than this between messages are treated as idle and excluded. 15 min covers most typing "
     u"pauses."},
    {u"hintTitle", u"Map a repo to start logging."},
    {u"hintText", u"Each card below has a Map button. Click it once per repo. Future Claude sessions in that "
                  u"repo will auto-log "
                  u"to the project you chose, split into one task per work burst."},
    {u"emptyTitle", u"No Claude sessions parsed yet"},
    {u"emptyText",
     u"Run a claude session in any repo on this computer (Claude Code, the CLI, anything that writes to "
     u"~/.claude/projects/). Then press Rescan. Sessions from the last 30 days are picked up."},
    {u"groupToday", u"Today"},
    {u"groupYesterday", u"Yesterday"},
    {u"groupWeek", u"Earlier this week"},
    {u"groupOlder", u"Older"},
    {u"groupOneRepo", u"{n} repo \u00b7 {time}"},
    {u"groupManyRepos", u"{n} repos \u00b7 {time}"},
    {u"active", u"ACTIVE {time}"},
    {u"span", u"SPAN {time}"},
    {u"logsTo", u"Logs to: {name}"},
    {u"notMapped", u"Nog niet gekoppeld"},
    {u"createNamed", u"Create new project named \"{name}\""},
    {u"mapTo", u"Map to: {name}"},
    {u"showAll", u"Show all {n} sessions"},
    {u"showFewer", u"Show fewer"},
    {u"untitledSession", u"Session {id}"},
    {u"rowPrompts", u"{n} prompts"},
    {u"rowTasks", u"{n} tasks"},
    {u"rowActive", u"active"},
    {u"rowMenuHelp", u"Log this session to a project, split into {n} tasks by natural breaks"},
    {u"reviewToOne", u"Review and log to: {name} ({n} task)"},
    {u"reviewToMany", u"Review and log to: {name} ({n} tasks)"},
    {u"reimportSession", u"Re-import this session (forget previous log)"},

    // The segment review sheet.
    {u"reviewTitle", u"Review tasks before logging"},
    {u"reviewTarget", u"Will log to: {name}"},
    {u"reviewClose", u"Close"},
    {u"selectAll", u"Select all"},
    {u"selectNone", u"None"},
    {u"reviewSummary", u"{n} of {total} tasks \u00b7 {time}"},
    {u"titlePlaceholder", u"Title"},
    {u"segmentLine", u"{n} prompts \u00b7 {time}"},
    {u"logCount", u"Log {n} tasks"},
    {u"logged", u"Logged"},
    {u"segmentSwitch", u"Log this segment"},
};

// Only the tracking sheet's window title follows the interface language.
constexpr TextEntry sessionTextsDutch[] = {
    {u"trackWindowTitle", u"Claude-sessies automatisch bijhouden"},
};

} // namespace

const LanguageTables& sessionLocales()
{
    static const LanguageTables tables =
        makeLanguageTables({{u"en", sessionTextsEnglish}, {u"nl", sessionTextsDutch}});
    return tables;
}
