// Dates given to a model, the intent prompt and schema, and the reading of
// model answers: no network, no tool.

#include "ai/ClaudeBridge.h"
#include "ai/ClaudeBridgeError.h"
#include "ai/ParseDates.h"
#include "support/TestMain.h"
#include "support/TestZones.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using TestZones::amsterdam;

AITaskDraft task(const QString& title, std::optional<QString> due)
{
    AITaskDraft draft;
    draft.title = title;
    draft.due_date = std::move(due);
    draft.priority = u"high"_s;
    return draft;
}

} // namespace

class PromptsTest : public QObject
{
    Q_OBJECT

private slots:
    void dayNumber_data();
    void dayNumber();
    void daysAndWeekdays();
    void calendarBlock_data();
    void calendarBlock();
    void calendarForAnInvalidToday();
    void dueDatesAreClamped_data();
    void dueDatesAreClamped();
    void clampingKeepsEverythingElse();

    void systemPrompt();
    void replyFormat();
    void answerSchema();

    void structuredAnswers_data();
    void structuredAnswers();
    void unreadableAnswers_data();
    void unreadableAnswers();
    void errorEnvelope_data();
    void errorEnvelope();

    void htmlDocument_data();
    void htmlDocument();
    void inlineDesignPrompt();
    void errorMessages();
};

void PromptsTest::dayNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("day");
    QTest::newRow("epoch") << u"1970-01-01"_s << std::optional<qint64>(0);
    QTest::newRow("day before the epoch") << u"1969-12-31"_s << std::optional<qint64>(-1);
    QTest::newRow("leap day") << u"2024-02-29"_s << std::optional<qint64>(19782);
    QTest::newRow("no leap day in 2023") << u"2023-02-29"_s << std::optional<qint64>();
    QTest::newRow("month 13") << u"2024-13-01"_s << std::optional<qint64>();
    QTest::newRow("month 0") << u"2024-00-10"_s << std::optional<qint64>();
    QTest::newRow("day 0") << u"2024-01-00"_s << std::optional<qint64>();
    QTest::newRow("April 31") << u"2024-04-31"_s << std::optional<qint64>();
    QTest::newRow("one-digit month") << u"2024-1-05"_s << std::optional<qint64>();
    QTest::newRow("two-digit year") << u"24-01-05"_s << std::optional<qint64>();
    QTest::newRow("leading blank") << u" 2024-01-05"_s << std::optional<qint64>();
    QTest::newRow("slashes") << u"2024/01/05"_s << std::optional<qint64>();
    QTest::newRow("with a time") << u"2024-01-05T10:00"_s << std::optional<qint64>();
    QTest::newRow("Arabic-Indic digit") << u"2024-01-0\u0665"_s << std::optional<qint64>();
    QTest::newRow("plus sign") << u"+024-01-05"_s << std::optional<qint64>();
    QTest::newRow("empty") << QString() << std::optional<qint64>();
}

void PromptsTest::dayNumber()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, day);
    QCOMPARE(ParseDates::dayNumber(text), day);
    if (day)
        QCOMPARE(ParseDates::ymd(*day), text);
}

void PromptsTest::daysAndWeekdays()
{
    QCOMPARE(ParseDates::weekday(0), u"Thursday"_s);
    QCOMPARE(ParseDates::weekday(-1), u"Wednesday"_s);
    QCOMPARE(ParseDates::weekday(-7), u"Thursday"_s);
    QCOMPARE(ParseDates::dayLine(*ParseDates::dayNumber(u"2026-12-11"_s)), u"Friday 2026-12-11"_s);
    // Across the ends of a month, a leap February and a year.
    QCOMPARE(ParseDates::ymd(*ParseDates::dayNumber(u"2024-02-28"_s) + 1), u"2024-02-29"_s);
    QCOMPARE(ParseDates::ymd(*ParseDates::dayNumber(u"2024-02-29"_s) + 1), u"2024-03-01"_s);
    QCOMPARE(ParseDates::ymd(*ParseDates::dayNumber(u"2026-12-31"_s) + 1), u"2027-01-01"_s);
    QCOMPARE(ParseDates::ymd(*ParseDates::dayNumber(u"1970-01-01"_s) - 1), u"1969-12-31"_s);
}

void PromptsTest::calendarBlock_data()
{
    QTest::addColumn<QString>("today");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Friday")
        << u"2026-12-11"_s
        << QStringList{
               u"TODAY: Friday 2026-12-11 (time zone Europe/Amsterdam)."_s,
               u"TOMORROW (morgen): Saturday 2026-12-12. THE DAY AFTER TOMORROW (overmorgen): "
               u"Sunday 2026-12-13."_s,
               u"CALENDAR (weeks start on Monday):"_s,
               u"- THIS WEEK: Monday 2026-12-07, Tuesday 2026-12-08, Wednesday 2026-12-09, "
               u"Thursday 2026-12-10, Friday 2026-12-11 (today), Saturday 2026-12-12, Sunday "
               u"2026-12-13"_s,
               u"- NEXT WEEK: Monday 2026-12-14, Tuesday 2026-12-15, Wednesday 2026-12-16, "
               u"Thursday 2026-12-17, Friday 2026-12-18, Saturday 2026-12-19, Sunday 2026-12-20"_s,
               u"- THE WEEK AFTER: Monday 2026-12-21, Tuesday 2026-12-22, Wednesday 2026-12-23, "
               u"Thursday 2026-12-24, Friday 2026-12-25, Saturday 2026-12-26, Sunday 2026-12-27"_s,
           };
    // A Sunday belongs to the week that began six days before; the weeks
    // run on into the next year and over a leap day.
    QTest::newRow("Sunday at the end of a year")
        << u"2028-12-31"_s
        << QStringList{
               u"TODAY: Sunday 2028-12-31 (time zone Europe/Amsterdam)."_s,
               u"TOMORROW (morgen): Monday 2029-01-01. THE DAY AFTER TOMORROW (overmorgen): Tuesday 2029-01-02."_s,
               u"CALENDAR (weeks start on Monday):"_s,
               u"- THIS WEEK: Monday 2028-12-25, Tuesday 2028-12-26, Wednesday 2028-12-27, Thursday "
               u"2028-12-28, "
               u"Friday 2028-12-29, Saturday 2028-12-30, Sunday 2028-12-31 (today)"_s,
               u"- NEXT WEEK: Monday 2029-01-01, Tuesday 2029-01-02, Wednesday 2029-01-03, Thursday "
               u"2029-01-04, "
               u"Friday 2029-01-05, Saturday 2029-01-06, Sunday 2029-01-07"_s,
               u"- THE WEEK AFTER: Monday 2029-01-08, Tuesday 2029-01-09, Wednesday 2029-01-10, Thursday "
               u"2029-01-11, Friday 2029-01-12, Saturday 2029-01-13, Sunday 2029-01-14"_s,
           };
    QTest::newRow("Monday before a leap day")
        << u"2028-02-28"_s
        << QStringList{
               u"TODAY: Monday 2028-02-28 (time zone Europe/Amsterdam)."_s,
               u"TOMORROW (morgen): Tuesday 2028-02-29. THE DAY AFTER TOMORROW (overmorgen): Wednesday "
               u"2028-03-01."_s,
               u"CALENDAR (weeks start on Monday):"_s,
               u"- THIS WEEK: Monday 2028-02-28 (today), Tuesday 2028-02-29, Wednesday 2028-03-01, Thursday "
               u"2028-03-02, Friday 2028-03-03, Saturday 2028-03-04, Sunday 2028-03-05"_s,
               u"- NEXT WEEK: Monday 2028-03-06, Tuesday 2028-03-07, Wednesday 2028-03-08, Thursday "
               u"2028-03-09, "
               u"Friday 2028-03-10, Saturday 2028-03-11, Sunday 2028-03-12"_s,
               u"- THE WEEK AFTER: Monday 2028-03-13, Tuesday 2028-03-14, Wednesday 2028-03-15, Thursday "
               u"2028-03-16, Friday 2028-03-17, Saturday 2028-03-18, Sunday 2028-03-19"_s,
           };
}

void PromptsTest::calendarBlock()
{
    QFETCH(QString, today);
    QFETCH(QStringList, lines);
    QCOMPARE(ParseDates::calendar(today, amsterdam).split(u'\n'), lines);
}

void PromptsTest::calendarForAnInvalidToday()
{
    QCOMPARE(ParseDates::calendar(u"2026-02-30"_s, QTimeZone("America/New_York")),
             u"TODAY: 2026-02-30 (time zone America/New_York)."_s);
}

void PromptsTest::dueDatesAreClamped_data()
{
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("due");
    QTest::addColumn<bool>("kept");
    QTest::newRow("today") << u"2026-12-13"_s << u"2026-12-13"_s << true;
    QTest::newRow("yesterday") << u"2026-12-13"_s << u"2026-12-12"_s << false;
    QTest::newRow("next year") << u"2026-12-31"_s << u"2027-01-01"_s << true;
    QTest::newRow("last day of the window") << u"2026-12-13"_s << u"2028-12-14"_s << true;
    QTest::newRow("first day after the window") << u"2026-12-13"_s << u"2028-12-15"_s << false;
    QTest::newRow("window over a leap day") << u"2027-03-01"_s << u"2029-03-02"_s << true;
    QTest::newRow("past the window over a leap day") << u"2027-03-01"_s << u"2029-03-03"_s << false;
    QTest::newRow("invalid due date") << u"2026-12-13"_s << u"2026-12-32"_s << false;
    QTest::newRow("loose due date") << u"2026-12-13"_s << u"2026-12-20T09:00"_s << false;
    QTest::newRow("invalid today") << u"13-12-2026"_s << u"2026-12-20"_s << false;
}

void PromptsTest::dueDatesAreClamped()
{
    QFETCH(QString, today);
    QFETCH(QString, due);
    QFETCH(bool, kept);
    AIParseResult answer;
    answer.intent = u"create_projects"_s;
    answer.tasks = QList<AITaskDraft>{task(u"Top"_s, due)};
    AIProjectDraft project;
    project.name = u"Website"_s;
    project.tasks = QList<AITaskDraft>{task(u"Inside"_s, due)};
    answer.projects = QList<AIProjectDraft>{project};

    const AIParseResult clamped = ParseDates::clampingDueDates(answer, today);
    const std::optional<QString> expected = kept ? std::optional<QString>(due) : std::nullopt;
    QCOMPARE(clamped.tasks->first().due_date, expected);
    QCOMPARE(clamped.projects->first().tasks->first().due_date, expected);
}

void PromptsTest::clampingKeepsEverythingElse()
{
    AIParseResult answer;
    answer.intent = u"create_projects"_s;
    answer.notes = u"note"_s;
    AIProjectDraft withTasks;
    withTasks.name = u"A"_s;
    withTasks.hourly_rate = 90;
    withTasks.tasks = QList<AITaskDraft>{task(u"Old"_s, u"2020-01-01"_s), task(u"Undated"_s, std::nullopt)};
    AIProjectDraft empty;
    empty.name = u"B"_s;
    empty.tasks = QList<AITaskDraft>{};
    AIProjectDraft none;
    none.name = u"C"_s;
    answer.projects = QList<AIProjectDraft>{withTasks, empty, none};

    AIParseResult expected = answer;
    (*(*expected.projects)[0].tasks)[0].due_date.reset();
    const AIParseResult clamped = ParseDates::clampingDueDates(answer, u"2026-12-13"_s);
    QCOMPARE(clamped, expected);
    QVERIFY(clamped.projects->at(1).tasks && clamped.projects->at(1).tasks->isEmpty());
    QVERIFY(!clamped.projects->at(2).tasks);
    QVERIFY(!clamped.tasks);
}

void PromptsTest::systemPrompt()
{
    const QString none = ClaudeBridge::parseSystemPrompt({}, u"2026-12-11"_s, amsterdam);
    const QStringList blocks = none.split(u"\n\n"_s);
    QCOMPARE(blocks.size(), 3);
    QVERIFY(
        blocks[0].startsWith(u"You are a strict JSON extractor for a time-tracking app called Vornelo. "_s));
    QVERIFY(blocks[0].endsWith(u"Known existing project names: (none yet)"_s));
    QCOMPARE(blocks[0].size(), 1316 + 10);
    QVERIFY(!blocks[0].contains(u'\n'));
    QCOMPARE(blocks[1].size(), 919);
    QCOMPARE(blocks[1].count(u'\n'), 6);
    QVERIFY(blocks[1].startsWith(u"Dates: use the TODAY and CALENDAR lines below."_s));
    QVERIFY(blocks[1].endsWith(u"- No date mentioned: due_date null. Never guess a date."_s));
    QCOMPARE(blocks[2], ParseDates::calendar(u"2026-12-11"_s, amsterdam));
    QVERIFY(!none.endsWith(u'\n'));

    // Names are passed as they are, a separator inside a name included.
    const QString named =
        ClaudeBridge::parseSystemPrompt({u"Website"_s, u"Logo | Print"_s}, u"2026-12-11"_s, amsterdam);
    QVERIFY(named.contains(u"Known existing project names: Website | Logo | Print\n\nDates:"_s));

    // A today that is no date still gives a prompt, with a short calendar.
    const QString invalid = ClaudeBridge::parseSystemPrompt({}, u"soon"_s, amsterdam);
    QVERIFY(invalid.endsWith(u"\n\nTODAY: soon (time zone Europe/Amsterdam)."_s));
}

void PromptsTest::replyFormat()
{
    const QString format = ClaudeBridge::replyFormat();
    QCOMPARE(format.size(), 689);
    const QStringList lines = format.split(u'\n');
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.first(),
             u"Return EXACTLY one JSON object with these top-level keys (use null when missing):"_s);
    QVERIFY(lines[3].startsWith(QString(18, u' ') + u"\"tasks\""_s));
    QVERIFY(lines[4].startsWith(QString(31, u' ') + u"\"due_date\""_s));
    QCOMPARE(lines.last(), u"No prose. No markdown fences. Output JSON only."_s);
}

void PromptsTest::answerSchema()
{
    const QString& schema = ClaudeBridge::jsonSchema();
    QVERIFY(!schema.contains(u'\n'));
    const QJsonObject top = QJsonDocument::fromJson(schema.toUtf8()).object();
    QCOMPARE(top.keys(), (QStringList{u"properties"_s, u"required"_s, u"type"_s}));
    QCOMPARE(top.value(u"required"_s).toArray(), QJsonArray{u"intent"_s});
    const QJsonObject properties = top.value(u"properties"_s).toObject();
    QCOMPARE(properties.keys(), (QStringList{u"intent"_s, u"minutes"_s, u"notes"_s, u"project_hourly_rate"_s,
                                             u"project_name"_s, u"projects"_s, u"task_title"_s, u"tasks"_s}));
    QCOMPARE(properties.value(u"intent"_s).toObject().value(u"enum"_s).toArray().size(), 7);
    QCOMPARE(properties.value(u"minutes"_s).toObject().value(u"type"_s).toArray(),
             (QJsonArray{u"number"_s, u"null"_s}));

    const QJsonObject project = properties.value(u"projects"_s).toObject().value(u"items"_s).toObject();
    QCOMPARE(project.value(u"required"_s).toArray(), QJsonArray{u"name"_s});
    const QJsonObject task = properties.value(u"tasks"_s).toObject().value(u"items"_s).toObject();
    QCOMPARE(task.value(u"required"_s).toArray(), QJsonArray{u"title"_s});
    QCOMPARE(
        project.value(u"properties"_s).toObject().value(u"tasks"_s).toObject().value(u"items"_s).toObject(),
        task);
    QCOMPARE(task.value(u"properties"_s).toObject().value(u"title"_s).toObject().value(u"type"_s),
             QJsonValue(u"string"_s));
    QVERIFY(!task.value(u"properties"_s).toObject().value(u"priority"_s).toObject().contains(u"enum"_s));
    QVERIFY(!top.contains(u"additionalProperties"_s));
}

void PromptsTest::structuredAnswers_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("intent");
    QTest::addColumn<QString>("projectName");

    QTest::newRow("envelope with structured output and prose")
        << uR"({"type":"result","is_error":false,"result":"Here you go.",
              "structured_output":{"intent":"create_project","project_name":"Tool"}})"_s
        << u"create_project"_s << u"Tool"_s;
    QTest::newRow("envelope whose result is the JSON text")
        << uR"({"type":"result","result":"{\"intent\":\"log_time\",\"project_name\":\"Text\",\"minutes\":30}"})"_s
        << u"log_time"_s << u"Text"_s;
    QTest::newRow("structured output that does not decode, then a result that does")
        << uR"({"structured_output":{"project_name":"no intent"},"result":"{\"intent\":\"stop_timer\"}"})"_s
        << u"stop_timer"_s << QString();
    QTest::newRow("the answer object itself")
        << uR"(  {"intent":"start_timer","task_title":null,"projects":null}
)"_s << u"start_timer"_s
        << QString();
    QTest::newRow("prose around the object")
        << u"Sure! Here is the JSON:\n{\"intent\":\"create_task\",\"project_name\":\"Site\"}\nAnything else?"_s
        << u"create_task"_s << u"Site"_s;
    QTest::newRow("fenced JSON from a provider")
        << u"```json\n{\"intent\":\"unknown\",\"project_name\":\"Fenced\"}\n```"_s << u"unknown"_s
        << u"Fenced"_s;
}

void PromptsTest::structuredAnswers()
{
    QFETCH(QString, output);
    QFETCH(QString, intent);
    QFETCH(QString, projectName);
    const AIParseResult result = ClaudeBridge::extractStructured(output);
    QCOMPARE(result.intent, intent);
    QCOMPARE(result.project_name.value_or(QString()), projectName);
}

void PromptsTest::unreadableAnswers_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("raw");

    const QString fencedInResult =
        uR"({"type":"result","result":"```json\n{\"intent\":\"create_project\"}\n```"})"_s;
    QTest::newRow("fenced JSON inside the envelope's result")
        << fencedInResult << u"no schema match"_s << fencedInResult;
    QTest::newRow("two separate objects")
        << u"A {\"intent\":\"start_timer\"} and B {\"intent\":\"stop_timer\"}"_s << u"no schema match"_s
        << u"{\"intent\":\"start_timer\"} and B {\"intent\":\"stop_timer\"}"_s;
    QTest::newRow("no braces") << u"I cannot help with that."_s << u"no JSON object detected"_s
                               << u"I cannot help with that."_s;
    QTest::newRow("blanks only") << u"  \n "_s << u"no JSON object detected"_s << u"  \n "_s;
    QTest::newRow("object without intent")
        << u"{\"project_name\":\"Site\"}"_s << u"no schema match"_s << u"{\"project_name\":\"Site\"}"_s;
    QTest::newRow("wrong type in a field")
        << u"{\"intent\":\"log_time\",\"minutes\":\"30\"}"_s << u"no schema match"_s
        << u"{\"intent\":\"log_time\",\"minutes\":\"30\"}"_s;
    QTest::newRow("task without a title")
        << u"{\"intent\":\"create_projects\",\"projects\":[{\"name\":\"A\",\"tasks\":[{\"due_date\":null}]}]}"_s
        << u"no schema match"_s
        << u"{\"intent\":\"create_projects\",\"projects\":[{\"name\":\"A\",\"tasks\":[{\"due_date\":null}]}]}"_s;
}

void PromptsTest::unreadableAnswers()
{
    QFETCH(QString, output);
    QFETCH(QString, detail);
    QFETCH(QString, raw);
    try {
        ClaudeBridge::extractStructured(output);
        QFAIL("an unreadable answer was accepted");
    } catch (const ClaudeBridgeError& error) {
        QCOMPARE(error.kind(), ClaudeBridgeError::Kind::malformedJSON);
        QCOMPARE(error.detail(), detail);
        QCOMPARE(error.raw(), raw);
        // Prose is quoted; an object that does not fit is named, not shown.
        const QString shown = detail == u"no JSON object detected"_s ? u": "_s + raw.left(200) : u"."_s;
        QCOMPARE(error.description(), u"Bad JSON from Claude ("_s + detail + u")"_s + shown);
    }
}

void PromptsTest::errorEnvelope_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("detail");
    QTest::newRow("result text")
        << uR"({"is_error":true,"result":"Credit balance is too low","structured_output":{"intent":"unknown"}})"_s
        << u"Credit balance is too low"_s;
    QTest::newRow("error text") << uR"({"is_error":true,"error":"overloaded"})"_s << u"overloaded"_s;
    QTest::newRow("no text") << uR"({"is_error":true,"result":42})"_s << u"claude returned is_error=true"_s;
}

void PromptsTest::errorEnvelope()
{
    QFETCH(QString, output);
    QFETCH(QString, detail);
    try {
        ClaudeBridge::extractStructured(output);
        QFAIL("an error envelope was read as an answer");
    } catch (const ClaudeBridgeError& error) {
        QCOMPARE(error.kind(), ClaudeBridgeError::Kind::nonZeroExit);
        QCOMPARE(error.status(), 1);
        QCOMPARE(error.description(), u"Claude exited 1: "_s + detail);
    }
}

void PromptsTest::htmlDocument_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("document");
    const QString page = u"<!doctype html>\n<html><body>Invoice</body></html>"_s;
    QTest::newRow("fenced with a language tag") << u"```html\n"_s + page + u"\n```"_s << page;
    QTest::newRow("sentences around it") << u"Here it is:\n"_s + page + u"\nHope you like it."_s << page;
    QTest::newRow("fence with nothing after it on its line") << u"```\n"_s + page + u"\n```\n"_s << page;
    QTest::newRow("capitals") << u"x <!DOCTYPE HTML><HTML></HTML> y"_s << u"<!DOCTYPE HTML><HTML></HTML>"_s;
    QTest::newRow("html tag without doctype")
        << u"Sure. <html lang=\"en\"><p>a</p></html> Done."_s << u"<html lang=\"en\"><p>a</p></html>"_s;
    QTest::newRow("refusal without HTML") << u"  I can't design that.  "_s << u"I can't design that."_s;
    QTest::newRow("blanks only") << u" \n\t "_s << QString();
    QTest::newRow("a tag line that is no tag")
        << u"```<!doctype html>\n<html></html>```"_s << u"<!doctype html>\n<html></html>"_s;
}

void PromptsTest::htmlDocument()
{
    QFETCH(QString, answer);
    QFETCH(QString, document);
    QCOMPARE(ClaudeBridge::extractHTMLDocument(answer), document);
}

void PromptsTest::inlineDesignPrompt()
{
    const QString agent = u"Brand: homepage.png — READ IT FIRST — visual ground truth for the brand.\n"
                          u"Read homepage.png so you SEE the brand (palette, typography, hero, vibe). Read "
                          u"text.txt + brand.json.\n"
                          u"template.html — DOES NOT EXIST YET. You will WRITE it.\n"
                          u"WRITE a polished HTML+CSS invoice to /tmp/w/template.html\n"
                          u"Write the file. When done, reply with DONE. When done, reply with DONE."_s;
    QCOMPARE(
        ClaudeBridge::inlineDesignPrompt(agent),
        u"Brand: homepage.png — It's attached as the image in this message.\n"
        u"Examine the attached image so you SEE the brand (palette, typography, hero, vibe). (text content + "
        u"brand JSON are inlined below.)\n"
        u"template.html — your output. Return its complete contents in your reply.\n"
        u"Compose the complete HTML+CSS invoice. Target file (informational only): /tmp/w/template.html\n"
        u"Return ONLY the HTML. Return ONLY the HTML."_s);
    // Replacements respect case.
    QCOMPARE(ClaudeBridge::inlineDesignPrompt(u"when done, reply with DONE."_s),
             u"when done, reply with DONE."_s);
}

void PromptsTest::errorMessages()
{
    QCOMPARE(
        ClaudeBridgeError::binaryMissing(u"/opt/claude"_s).description(),
        u"AI features need the Claude CLI on this computer (it powers voice/prompt capture, briefs, and the "
        u"invoice note). Everything else works without it. Set CLAUDE_CLI_PATH or install it, then try "
        u"again."_s);
    QCOMPARE(ClaudeBridgeError::launchFailed(u"Permission denied"_s).description(),
             u"Launch failed: Permission denied"_s);
    QCOMPARE(ClaudeBridgeError::nonZeroExit(124, u"Claude request timed out after 120s"_s).description(),
             u"Claude exited 124: Claude request timed out after 120s"_s);
    QCOMPARE(ClaudeBridgeError::emptyOutput().description(), u"Claude produced no output"_s);
}

VORNELO_TEST_GUILESS_MAIN(PromptsTest)
#include "tst_prompts.moc"
