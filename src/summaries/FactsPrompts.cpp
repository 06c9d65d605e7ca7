/*
 * Builds the two texts that go to the AI for a stand-up or a recap: the facts as lines of text,
 * and a system prompt with the rules for wording them. Headings stay English, while dates,
 * durations, amounts and set phrases come from the helpers in SummaryText in the answer language,
 * so the model can copy them as they stand. The writers later check the answer against the same
 * facts text, so a number the answer may use has to appear in it. The stand-up's labels are handed
 * in, which keeps the prompt and that check on the same words.
 */
#include "summaries/FactsPrompts.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace WorkSummary {

namespace {

// Straight double quotes in every language, unlike quote(), which takes its marks from the
// language's phrases. Both prompts tell the model to write names in double quotes as the facts do.
QString quoted(const QString& name)
{
    return u"\""_s + name + u"\""_s;
}

// " (project "Website")" in the answer language's word for project.
QString projectMention(const QString& name, const QString& lang)
{
    // A task without a project gives an empty text, so callers can append the result without
    // testing for it.
    if (name.isEmpty())
        return {};
    return u" ("_s + phrase(u"projectWord"_s, lang) + u" "_s + quoted(name) + u")"_s;
}

// A task "Logo" of project "Website" with 90 minutes becomes, in English, - "Logo" (project
// "Website"): 1 h 30 min.
QString taskLine(const TaskLine& line, const QString& lang)
{
    return u"- "_s + quoted(line.title) + projectMention(line.project, lang) + u": "_s +
           formatDuration(line.minutes, lang);
}

// The prompts let the model name four items at most, so a longer list also needs the words for the
// rest. Six items give the phrase for 2 more. Writing that count here also puts it among the
// numbers the facts hold; the model is told never to calculate one itself.
void addMoreHint(QStringList& lines, qsizetype count, const QString& lang)
{
    // The phrase is made to follow a joined list directly, as joinNames uses it, so it is trimmed
    // to stand after the colon here.
    if (count >= 5)
        lines.append(u"If you name only the first four, end the list with: "_s +
                     phrase(u"more"_s, lang, {{u"n"_s, QString::number(count - 4)}}).trimmed());
}

// Expects a code already reduced by languageCode, since it is compared with "en" as it stands.
// Other languages get the extra warning because the headings around their snippets are English.
QString languageSentence(const QString& code)
{
    if (code == u"en"_s)
        return u"Write in English."_s;
    return u"Write in "_s + phrase(u"languageName"_s, code) +
           u". The FACTS use English headings; never copy an English word into your answer."_s;
}

// English and Dutch have an example of their own in both prompts; the other languages are shown
// the English one and need this reminder. The leading blank joins it to the sentence before.
QString exampleNote(const QString& code)
{
    if (code == u"en"_s || code == u"nl"_s)
        return {};
    return u" The example is in English; write your answer in "_s + phrase(u"languageName"_s, code) + u"."_s;
}

} // namespace

// The lines follow the order of the three lines the prompt asks for: the last workday, then today
// with the timer and the planned items, then what is overdue. A part without data mostly gets a
// line saying so, which leaves the model no gap to fill by guessing.
QString standupFactsText(const StandupFacts& facts, const QString& lang)
{
    QStringList lines{u"Today is "_s + longDay(facts.today, lang) + u"."_s};
    if (const std::optional<LastWorkday>& last = facts.lastWorkday) {
        lines.append(u"Last workday: "_s + longDay(last->date, lang) +
                     (last->isYesterday ? u" (yesterday)"_s : u""_s) + u". Tracked that day: "_s +
                     formatDuration(last->totalMinutes, lang) + u"."_s);
        // With no tasks the loop and the hint below add nothing, so this line alone tells that the
        // day has a total but no list.
        lines.append(last->tasks.isEmpty() ? u"Tasks that day: none listed."_s
                                           : u"Tasks that day (most time first):"_s);
        for (const TaskLine& line : last->tasks)
            lines.append(taskLine(line, lang));
        addMoreHint(lines, last->tasks.size(), lang);
    } else {
        lines.append(u"Last workday: none in the past 7 days, so there is no tracked time to report."_s);
    }
    lines.append(facts.todayMinutes >= 1
                     ? u"Tracked today so far: "_s + formatDuration(facts.todayMinutes, lang) + u"."_s
                     : u"Tracked today so far: nothing yet."_s);
    // Today's tasks have no heading of their own; they stand directly under the total they belong
    // to.
    for (const TaskLine& line : facts.todayTasks)
        lines.append(taskLine(line, lang));
    addMoreHint(lines, facts.todayTasks.size(), lang);
    if (facts.running)
        lines.append(u"Timer running now: "_s + quoted(facts.running->title) +
                     projectMention(facts.running->project, lang) + u", for "_s +
                     formatDuration(facts.running->minutes, lang) + u"."_s);

    // Collected in two lists first, because each heading depends on whether its list is empty and
    // each hint counts its own list. Within a list the items keep the order of facts.planned.
    QStringList upcoming;
    QStringList overdue;
    for (const PlannedItem& item : facts.planned) {
        const QString head = u"- "_s + quoted(item.title) + projectMention(item.project, lang);
        // An overdue item carries its due date when it has one, but no priority. The continue
        // keeps it out of the upcoming list, so no item is given twice.
        if (item.overdue) {
            overdue.append(head + (item.dueDate ? u": "_s + phrase(u"due"_s, lang,
                                                                   {{u"d"_s, shortDay(*item.dueDate, lang)}})
                                                : QString()));
            continue;
        }
        QStringList details;
        // Both days are compared as text, so they must be written in the same form for "due today"
        // to be chosen.
        if (item.dueDate)
            details.append(*item.dueDate == facts.today
                               ? phrase(u"dueToday"_s, lang)
                               : phrase(u"due"_s, lang, {{u"d"_s, shortDay(*item.dueDate, lang)}}));
        if (item.highPriority)
            details.append(phrase(u"high"_s, lang));
        // Without a due date or high priority the line ends after the name, with no dangling
        // colon.
        upcoming.append(head + (details.isEmpty() ? QString() : u": "_s + details.join(u", "_s)));
    }
    lines.append(upcoming.isEmpty() ? u"Planned (not overdue): none."_s : u"Planned (not overdue):"_s);
    lines += upcoming;
    addMoreHint(lines, upcoming.size(), lang);
    // The heading names the blockers because the prompt's third line asks for the overdue items
    // under the blockers label.
    lines.append(overdue.isEmpty() ? u"Overdue: none."_s : u"Overdue (these are the blockers):"_s);
    lines += overdue;
    addMoreHint(lines, overdue.size(), lang);
    return lines.join(u'\n');
}

// Gives the week's figures in finished form, the change and the shares included, because the
// prompt forbids the model to calculate.
QString recapFactsText(const RecapFacts& facts, const QString& lang)
{
    const auto money = [&](double amount) { return formatMoney(amount, facts.currency, lang); };
    // Positive when more was tracked than the week before. 300 minutes against 420 gives -120,
    // written as 2 h less.
    const qint64 diff = facts.totalMinutes - facts.previousTotalMinutes;
    QString change;
    // The order of the cases matters. A week without time comes first, so two empty weeks are not
    // called the same; an empty previous week comes next, so its zero is never used for a
    // comparison.
    if (facts.totalMinutes == 0)
        change = u"no tracked time this week"_s;
    else if (facts.previousTotalMinutes == 0)
        change = u"no tracked time the previous week"_s;
    else if (diff > 0)
        change = formatDuration(diff, lang) + u" more than the previous week"_s;
    else if (diff == 0)
        change = u"the same as the previous week"_s;
    else
        change = formatDuration(-diff, lang) + u" less than the previous week"_s;

    QStringList lines{
        u"Period: "_s + shortDay(facts.from, lang) + u" to "_s + shortDay(facts.to, lang) + u" ("_s +
            QString::number(facts.days) + u" days)."_s,
        u"Tracked this week: "_s + formatDuration(facts.totalMinutes, lang) + u"."_s,
        u"Tracked the previous week: "_s + formatDuration(facts.previousTotalMinutes, lang) + u"."_s,
        u"Change: "_s + change + u"."_s,
        u"Days worked: "_s + QString::number(facts.daysWorked) + u"."_s,
        facts.projects.isEmpty() ? u"Projects: none."_s : u"Projects (most time first):"_s,
    };
    for (const ProjectLine& line : facts.projects) {
        QStringList details{formatDuration(line.minutes, lang)};
        // A share below 1 is left out rather than written as 0%, and earnings of 0 are left out
        // below, so the model mentions money just for projects that earned some.
        if (line.sharePct >= 1)
            details.append(QString::number(line.sharePct) + u"% of the time"_s);
        if (line.earnings > 0)
            details.append(u"earned "_s + money(line.earnings));
        lines.append(u"- "_s + quoted(line.name) + u": "_s + details.join(u", "_s));
    }
    if (facts.earningsTotal > 0)
        lines.append(u"Earned this week in total: "_s + money(facts.earningsTotal) + u"."_s);
    // Completed titles are listed in full, without the hint for the rest that the stand-up lists
    // get.
    QStringList titles;
    for (const QString& title : facts.completedTasks)
        titles.append(quoted(title));
    lines.append(u"Tasks completed this week: "_s + (titles.isEmpty() ? u"none"_s : titles.join(u", "_s)) +
                 u"."_s);
    // The finished sentence is supplied because its wording differs between one task and several.
    // With a count of 0 the line is missing, and the prompt's fifth sentence is asked for only
    // when it is there.
    if (facts.overdueOpenTasks >= 1) {
        const QString count = QString::number(facts.overdueOpenTasks);
        lines.append(u"Open tasks past their due date: "_s + count + u". Use this sentence for it: "_s +
                     phrase(facts.overdueOpenTasks == 1 ? u"overdueOpenOne"_s : u"overdueOpen"_s, lang,
                            {{u"n"_s, count}}));
    }
    return lines.join(u'\n');
}

// The labels must be the ones later given to standupProblem, or a correct answer would be judged
// by other words. The name of the first label can be a weekday, so it is not fixed in the text.
QString standupSystemPrompt(const QString& lang, const Labels& labels)
{
    // Reduced once, so that "nl-BE" also matches the comparison with "nl".
    const QString code = languageCode(lang);
    const bool dutch = code == u"nl"_s;
    // Each element is one line of the prompt. Neighbouring literals without a comma between them
    // are joined by the compiler into one line, so a comma added or lost there splits or merges
    // rules. The examples use angle brackets for their values, so they bring in no name or number
    // that is not in the facts.
    return QStringList{
        u"You write a short daily standup for a freelancer. You only rephrase the FACTS you are given."_s,
        QString(),
        u"Rules:"_s,
        u"- Use only these FACTS. Never invent tasks, projects, clients, durations, dates, reasons or plans. "
        u"If "
        u"something is not in the FACTS, leave it out."_s,
        u"- Write every task title in double quotes, exactly as in the FACTS. Copy project names exactly. "
        u"Never "
        u"translate, shorten or correct a name."_s,
        u"- Copy durations and dates exactly as written in the FACTS. Never add up, round or convert them."_s,
        u"- "_s + languageSentence(code) +
            u" Plain text: no markdown, no bullets, no emoji, no greeting, no advice."_s,
        u"- Write exactly three lines, in this order, each starting with its label and a colon:"_s,
        u"  "_s + labels.first +
            u": the last workday: its tracked total, then its tasks with their time. If there is no last "
            u"workday, "
            u"say that no time was tracked."_s,
        u"  "_s + labels.today +
            u": the time tracked today and the running timer, if any, then the planned items. If there is "
            u"nothing "
            u"at all, say that nothing is tracked or planned yet."_s,
        u"  "_s + labels.blockers +
            u": the overdue items with their due date. If there are none, write exactly: "_s +
            labels.noBlockers,
        u"- Name at most four tasks in a line; the FACTS give the words for the rest."_s,
        u"- Never use em dashes. Never use the word \"should\" or its translation."_s,
        QString(),
        u"Format example. Angle brackets are placeholders for values from the FACTS; never write angle brackets."_s +
            exampleNote(code),
        labels.first +
            (dutch ? u": <duur> geregistreerd, aan \"<taak A>\" (<project X>, <duur>) en \"<taak B>\" "
                     u"(<project X>, <duur>)."_s
                   : u": <duration> tracked, on \"<task A>\" (<project X>, <duration>) and \"<task B>\" "
                     u"(<project X>, <duration>)."_s),
        labels.today +
            (dutch ? u": nog niets geregistreerd. Gepland: \"<taak C>\" (<project Y>, deadline vandaag)."_s
                   : u": nothing tracked yet. Planned: \"<task C>\" (<project Y>, due today)."_s),
        labels.blockers + (dutch ? u": \"<taak D>\" (<project Y>) is over tijd sinds <datum>."_s
                                 : u": \"<task D>\" (<project Y>) is overdue since <date>."_s),
    }
        .join(u'\n');
}

// Asks for the same order as renderRecap: time and change, days worked, projects, completed tasks,
// overdue tasks. The fifth sentence depends on the facts, hence 4 or 5 sentences.
QString recapSystemPrompt(const QString& lang)
{
    // The reduced code picks the example as well as the language sentence, so a full tag such as
    // "nl-NL" gets the Dutch one.
    const QString code = languageCode(lang);
    return QStringList{
        u"You write a short weekly recap for a freelancer. You only rephrase the FACTS you are given."_s,
        QString(),
        u"Rules:"_s,
        u"- Use only these FACTS. Never invent tasks, projects, clients, amounts, durations, percentages, "
        u"reasons, "
        u"advice or comparisons."_s,
        u"- Write project names and task titles in double quotes, exactly as in the FACTS. Never translate, "
        u"shorten "
        u"or correct a name."_s,
        u"- Copy durations, amounts, percentages and the change exactly as written in the FACTS. Never "
        u"calculate "
        u"anything yourself."_s,
        u"- "_s + languageSentence(code) +
            u" One paragraph of 4 or 5 plain sentences. No markdown, no lists, no emoji, no greeting, no advice."_s,
        u"- The sentences, in this order:"_s,
        u"  1. The time tracked this week and the change compared with the previous week."_s,
        u"  2. The number of days worked."_s,
        u"  3. The projects with their time and, when given, the amount earned (at most four, in the given order)."_s,
        u"  4. The completed tasks; if there are none, say that no tasks were completed this week."_s,
        u"  5. Only when the FACTS list open tasks past their due date: that number, in the sentence the FACTS give."_s,
        u"- If nothing was tracked this week, write that no time was tracked this week, and add only the "
        u"previous "
        u"week's time (when above 0) and the overdue open tasks (when listed)."_s,
        u"- Never use em dashes. Never use the word \"should\" or its translation."_s,
        QString(),
        u"Format example. Angle brackets are placeholders for values from the FACTS; never write angle brackets."_s +
            exampleNote(code),
        code == u"nl"_s ? u"Deze week heb je <duur> geregistreerd, <verschil> meer dan vorige week. Je "
                          u"werkte op <aantal> dagen. "
                          u"De meeste tijd ging naar \"<project X>\" (<duur>, <bedrag> verdiend), gevolgd "
                          u"door \"<project Y>\" "
                          u"(<duur>). Je rondde \"<taak A>\" en \"<taak B>\" af."_s
                        : u"This week you tracked <duration>, <difference> more than the previous week. You "
                          u"worked on <number> "
                          u"days. Most time went to \"<project X>\" (<duration>, <amount> earned), followed "
                          u"by \"<project Y>\" "
                          u"(<duration>). You completed \"<task A>\" and \"<task B>\"."_s,
    }
        .join(u'\n');
}

} // namespace WorkSummary
