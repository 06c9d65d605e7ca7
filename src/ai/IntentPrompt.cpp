// The intent call's system prompt, its reply format and its answer schema.

#include "ai/ClaudeBridge.h"
#include "ai/ParseDates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Ends in an open sentence that the project names complete, so new rules belong before that last
// phrase.
const QString rules =
    u"You are a strict JSON extractor for a time-tracking app called Vornelo. "
    u"Convert the user's freeform input (Dutch or English) into ONE JSON object matching the schema. "
    u"No markdown fences. No commentary. "
    u"If the user describes ONE OR MORE projects, set intent=create_projects and put each project in the "
    u"projects array with its tasks inside. "
    u"Each project has name, optional description, optional hourly_rate (a price per hour), optional "
    u"total_price (one fixed price for the whole project), optional team_name. "
    u"Each task has title, optional description, optional priority (low|medium|high), optional due_date "
    u"YYYY-MM-DD, optional hourly_rate (a price per hour), optional total_price (one fixed price for the "
    u"task, "
    u"such as \"vaste prijs 2500\" or \"voor 450 euro\"), optional minutes (time already spent). "
    u"Default priority is medium. "
    u"minutes is total minutes (\"2 hours\" = 120, \"half an hour\" = 30, \"5 kwartier\" = 75). "
    u"Never invent prices or dates the user did not state or clearly imply. "
    u"Other intents: create_task (a single task added to a known project, no projects array); log_time (time "
    u"already spent on existing task); start_timer; stop_timer; unknown last resort. "
    u"Always prefer create_projects when the user describes any structure. "
    u"Be generous: split multi-step asks into multiple tasks. "
    u"Known existing project names: "_s;

// Refers to TODAY, CALENDAR and NEXT WEEK by name and says they are below, so this text must come
// before the calendar and its labels must match. Said on a Wednesday, "vrijdag" means two days
// later and "volgende vrijdag" nine. Said on a Friday, "vrijdag" means seven days later, because
// today itself is excluded.
const QString dateRules =
    u"Dates: use the TODAY and CALENDAR lines below. Write every date as YYYY-MM-DD from that calendar; "
    u"never "
    u"use another year or a date before today.\n"
    u"- \"vandaag\"/\"today\" = today; \"morgen\"/\"tomorrow\" = the day after today; "
    u"\"overmorgen\"/\"the day after tomorrow\" = two days after today.\n"
    u"- A weekday alone, or \"aanstaande\"/\"deze\"/\"this\"/\"this coming\" + weekday (\"aanstaande "
    u"vrijdag\", \"this Friday\", \"op vrijdag\") = the first such weekday AFTER today, never today itself.\n"
    u"- \"volgende\"/\"next\" + weekday (\"volgende vrijdag\", \"next Friday\"), or weekday + \"volgende "
    u"week\"/\"next week\" (\"vrijdag volgende week\", \"volgende week vrijdag\", \"Friday next week\") = "
    u"that "
    u"weekday in NEXT WEEK of the calendar.\n"
    u"- \"volgende week\"/\"next week\" without a weekday = the Monday of NEXT WEEK.\n"
    u"- \"over N dagen\"/\"in N days\" = today plus N days; \"over N weken\"/\"in N weeks\" = today plus N x "
    u"7 "
    u"days.\n"
    u"- No date mentioned: due_date null. Never guess a date."_s;

// Describes the same keys and intent values as buildSchema(), but by hand. A key added, renamed or
// removed in one has to be changed in the other, or the two will ask the model for different
// answers.
const QString replyFormatText =
    u"Return EXACTLY one JSON object with these top-level keys (use null when missing):\n"
    u"{ \"intent\": \"create_project|create_projects|create_task|start_timer|stop_timer|log_time|unknown\",\n"
    u"  \"projects\": [ { \"name\": \"...\", \"description\": \"...\", \"hourly_rate\": null, "
    u"\"total_price\": "
    u"null, \"team_name\": null,\n"
    u"                  \"tasks\": [ { \"title\": \"...\", \"description\": null, \"priority\": "
    u"\"low|medium|high\",\n"
    u"                               \"due_date\": \"YYYY-MM-DD\", \"hourly_rate\": null, \"total_price\": "
    u"null, \"minutes\": null } ] } ],\n"
    u"  \"project_name\": null, \"project_hourly_rate\": null,\n"
    u"  \"tasks\": null, \"task_title\": null, \"minutes\": null, \"notes\": null }\n"
    u"No prose. No markdown fences. Output JSON only."_s;

QJsonObject typed(const QString& type)
{
    return QJsonObject{{u"type"_s, type}};
}

// Lets the value be null as well as the given type: "number" becomes {"type":["number","null"]}.
// This matches the prompt's request to use null for what is missing.
QJsonObject nullable(const QString& type)
{
    return QJsonObject{{u"type"_s, QJsonArray{type, u"null"_s}}};
}

// Accepts null or an array, where each element must fit the item schema; an empty array fits too.
QJsonObject nullableList(const QJsonObject& items)
{
    return QJsonObject{{u"type"_s, QJsonArray{u"array"_s, u"null"_s}}, {u"items"_s, items}};
}

// Takes exactly one required property. The others may be absent altogether, which is separate from
// being null, and properties not listed are not forbidden.
QJsonObject objectSchema(const QJsonObject& properties, const QString& required)
{
    return QJsonObject{
        {u"type"_s, u"object"_s}, {u"properties"_s, properties}, {u"required"_s, QJsonArray{required}}};
}

QString buildSchema()
{
    // Used twice, for the tasks inside a project and for the top-level list, so a change here
    // affects both. The schema checks types only: due_date and priority accept any string, and the
    // date format and the three priority words are asked for in the prompt text alone. minutes may
    // be fractional.
    const QJsonObject task = objectSchema(
        {
            {u"title"_s, typed(u"string"_s)},
            {u"description"_s, nullable(u"string"_s)},
            {u"priority"_s, nullable(u"string"_s)},
            {u"due_date"_s, nullable(u"string"_s)},
            {u"hourly_rate"_s, nullable(u"number"_s)},
            {u"total_price"_s, nullable(u"number"_s)},
            {u"minutes"_s, nullable(u"number"_s)},
        },
        u"title"_s);
    const QJsonObject project = objectSchema(
        {
            {u"name"_s, typed(u"string"_s)},
            {u"description"_s, nullable(u"string"_s)},
            {u"hourly_rate"_s, nullable(u"number"_s)},
            {u"total_price"_s, nullable(u"number"_s)},
            {u"team_name"_s, nullable(u"string"_s)},
            {u"tasks"_s, nullableList(task)},
        },
        u"name"_s);
    QJsonObject intent = typed(u"string"_s);
    // Unlike priority, the intent is held to a closed list. Its values repeat those spelled out in
    // the reply format and must stay equal to them.
    intent.insert(u"enum"_s, QJsonArray{u"create_project"_s, u"create_projects"_s, u"create_task"_s,
                                        u"start_timer"_s, u"stop_timer"_s, u"log_time"_s, u"unknown"_s});
    const QJsonObject answer = objectSchema(
        {
            {u"intent"_s, intent},
            {u"projects"_s, nullableList(project)},
            {u"project_name"_s, nullable(u"string"_s)},
            {u"project_hourly_rate"_s, nullable(u"number"_s)},
            {u"tasks"_s, nullableList(task)},
            {u"task_title"_s, nullable(u"string"_s)},
            {u"minutes"_s, nullable(u"number"_s)},
            {u"notes"_s, nullable(u"string"_s)},
        },
        u"intent"_s);
    // QJsonObject keeps its keys sorted, so the text follows that order and not the order written
    // above, and comes out the same on each run. Compact form puts it on one line.
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

} // namespace

// Carries neither the reply format nor the schema; a caller that needs either gets it from the two
// functions below. The date and time zone affect only the calendar at the end.
QString ClaudeBridge::parseSystemPrompt(const QStringList& knownProjects, const QString& todayISO,
                                        const QTimeZone& timeZone)
{
    // The placeholder keeps the closing sentence of the rules from ending in nothing when there
    // are no projects. Names "Site" and "App" give "Site | App".
    const QString projects = knownProjects.isEmpty() ? u"(none yet)"_s : knownProjects.join(u" | "_s);
    // The names must directly follow the rules, whose last sentence they finish. Blank lines then
    // set off the date rules and the calendar those rules point to.
    return rules + projects + u"\n\n"_s + dateRules + u"\n\n"_s + ParseDates::calendar(todayISO, timeZone);
}

QString ClaudeBridge::replyFormat()
{
    return replyFormatText;
}

const QString& ClaudeBridge::jsonSchema()
{
    // Built on the first call and reused after that. Initialisation of a local static is
    // thread-safe, and the returned reference stays valid until the program's statics are
    // destroyed.
    static const QString schema = buildSchema();
    return schema;
}
