/*
 * Words the facts as fixed sentences and holds the helpers for dates, durations, names and money
 * that the prompts share. Almost all wording comes from phrase(), which looks up a text by key and
 * language and fills in its values; the code here decides which phrases apply and in what order.
 * Helpers reduce the language with languageCode themselves, so a full tag and a short code give
 * the same result. renderStandup makes the labels and three texts that joined() turns into lines,
 * and renderRecap returns one finished paragraph.
 */
#include "summaries/SummaryText.h"

#include "records/DayKey.h"
#include "text/ComposerFormat.h"
#include "text/FeatureTexts.h"
#include "text/TextFill.h"

#include <QLocale>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace WorkSummary {

namespace {

// A language added here also needs a locale in localeOf, or its month and weekday names come out
// in English. It needs an entry in dayPatterns only if the default order of day and month does not
// suit it.
const QStringList& languageCodes()
{
    static const QStringList codes = {u"en"_s, u"nl"_s, u"de"_s, u"fr"_s, u"es"_s,
                                      u"it"_s, u"pt"_s, u"ja"_s, u"th"_s};
    return codes;
}

QLocale localeOf(const QString& lang)
{
    static const QHash<QString, QString> ids = {
        {u"en"_s, u"en_GB"_s}, {u"nl"_s, u"nl_NL"_s}, {u"de"_s, u"de_DE"_s},
        {u"fr"_s, u"fr_FR"_s}, {u"es"_s, u"es_ES"_s}, {u"it"_s, u"it_IT"_s},
        {u"pt"_s, u"pt_PT"_s}, {u"ja"_s, u"ja_JP"_s}, {u"th"_s, u"th_TH"_s}};
    return QLocale(ids.value(languageCode(lang), u"en_GB"_s));
}

// The day's date patterns of a language: short ("5 March") and long
// ("Wednesday 5 March"), with the locale's month and weekday names.
std::pair<QString, QString> dayPatterns(const QString& code)
{
    // The quotes around 'de' make it literal text; without them Qt would read its d as the day
    // number. Languages not listed take the default below.
    static const QHash<QString, std::pair<QString, QString>> patterns = {
        {u"de"_s, {u"d. MMMM"_s, u"dddd, d. MMMM"_s}},
        {u"es"_s, {u"d 'de' MMMM"_s, u"dddd, d 'de' MMMM"_s}},
        {u"pt"_s, {u"d 'de' MMMM"_s, u"dddd, d 'de' MMMM"_s}},
        {u"ja"_s, {u"M月d日"_s, u"M月d日dddd"_s}},
    };
    return patterns.value(code, {u"d MMMM"_s, u"dddd d MMMM"_s});
}

// Neither pattern has a year: 5 March 2025 gives "5 March" or, with the weekday, "Wednesday 5
// March" in English. A day that cannot be read is returned as it came, so the text keeps something
// to show.
QString writeDay(const QString& day, const QString& lang, bool withWeekday)
{
    const std::optional<QDateTime> noon = noonUTC(day);
    if (!noon)
        return day;
    const QString code = languageCode(lang);
    const auto [shortPattern, longPattern] = dayPatterns(code);
    return localeOf(code).toString(noon->date(), withWeekday ? longPattern : shortPattern);
}

QString capitalised(QString text)
{
    // Indexing an empty text would be out of range, hence the test.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// A task or project quoted, with its details in parentheses.
QString quotedWithDetails(const QString& title, const QStringList& details, const QString& lang)
{
    return quote(title, lang) + paren(details, lang);
}

// "2 h tracked", or "2 h tracked, on "A" (Site, 1 h) and "B" (30 min)".
QString taskListPhrase(qint64 minutes, const QList<TaskLine>& lines, const QString& lang)
{
    const QString duration = formatDuration(minutes, lang);
    if (lines.isEmpty())
        return phrase(u"tracked"_s, lang, {{u"d"_s, duration}});
    QStringList tasks;
    for (const TaskLine& line : lines)
        tasks.append(quotedWithDetails(line.title, {line.project, formatDuration(line.minutes, lang)}, lang));
    return phrase(u"trackedOn"_s, lang, {{u"d"_s, duration}, {u"s"_s, joinNames(tasks, lang, 4)}});
}

} // namespace

// "nl-BE" and "NL" give "nl"; "sv" and an empty text give "en". A code from the list comes back
// unchanged, so reducing twice does no harm.
QString languageCode(const QString& lang)
{
    const QString code = lang.toLower().left(2);
    return languageCodes().contains(code) ? code : u"en"_s;
}

// The values are keyed by the short names the phrase uses, such as "n" for a count or "d" for a
// duration or day. The language may be a full tag.
QString phrase(const QString& key, const QString& lang, const QHash<QString, QString>& values)
{
    return TextFill::braces(summaryPhraseText(key, languageCode(lang)), values);
}

// In English 45 gives "45 min", 120 gives "2 h" and 135 gives "2 h 15 min". Hours are not turned
// into days, so 1500 gives "25 h". Japanese is written without blanks.
QString formatDuration(qint64 minutes, const QString& lang)
{
    const QString code = languageCode(lang);
    const QString gap = code == u"ja"_s ? QString() : u" "_s;
    const QString hourUnit = phrase(u"hourUnit"_s, code);
    const QString minuteUnit = phrase(u"minuteUnit"_s, code);
    // A negative number counts as 0, so a caller with a difference must pass its size and say the
    // direction in words.
    const qint64 total = std::max<qint64>(minutes, 0);
    if (total < 60)
        return QString::number(total) + gap + minuteUnit;
    QString text = QString::number(total / 60) + gap + hourUnit;
    if (total % 60 != 0)
        text += gap + QString::number(total % 60) + gap + minuteUnit;
    return text;
}

// With a limit of 4, three names give "A, B and C" in English, while six give the first four
// followed by the phrase for 2 more, without an "and". The phrases for "and" and for the rest must
// bring their own blanks, as nothing is put around them here.
QString joinNames(const QStringList& names, const QString& lang, qsizetype max)
{
    const QString listSep = phrase(u"listSep"_s, lang);
    if (names.size() > max) {
        const QString more = phrase(u"more"_s, lang, {{u"n"_s, QString::number(names.size() - max)}});
        return names.first(max).join(listSep) + more;
    }
    // value(0) gives an empty text for an empty list, where last() would not be allowed; below
    // this line there are at least two names.
    if (names.size() <= 1)
        return names.value(0);
    return names.first(names.size() - 1).join(listSep) + phrase(u"and"_s, lang) + names.last();
}

// What stands between label and text is part of the language's phrase.
QString standupLine(const QString& label, const QString& text, const QString& lang)
{
    return phrase(u"standupLine"_s, lang, {{u"l"_s, label}, {u"t"_s, text}});
}

QString quote(const QString& name, const QString& lang)
{
    return phrase(u"quote"_s, lang, {{u"s"_s, name}});
}

// Empty details are skipped, so callers can pass a project, due date or amount that may be
// missing. An empty project with "1 h" leaves just the duration in parentheses, and with nothing
// left there are no parentheses at all.
QString paren(const QStringList& details, const QString& lang)
{
    QStringList present;
    for (const QString& detail : details) {
        if (!detail.isEmpty())
            present.append(detail);
    }
    if (present.isEmpty())
        return {};
    return phrase(u"parenOpen"_s, lang) + present.join(phrase(u"parenSep"_s, lang)) +
           phrase(u"parenClose"_s, lang);
}

QString formatMoney(double amount, const QString& currency, const QString& lang)
{
    return ComposerFormat::money(amount, currency, languageCode(lang));
}

std::optional<QDateTime> noonUTC(const QString& day)
{
    // Only the first 10 characters are read, so a day followed by a time is cut to the day.
    const std::optional<QDateTime> start = DayKey::date(QStringView(day).left(10), QTimeZone::utc());
    if (!start)
        return std::nullopt;
    // 43200 seconds are 12 hours. Noon lies as far as possible from both ends of the day, so the
    // date stays clear of the day borders.
    return start->addSecs(43200);
}

QString shortDay(const QString& day, const QString& lang)
{
    return writeDay(day, lang, false);
}

QString longDay(const QString& day, const QString& lang)
{
    return writeDay(day, lang, true);
}

// Unlike longDay this gives the weekday alone, in the locale's own case; labels() capitalises it
// to open a line.
QString weekdayName(const QString& day, const QString& lang)
{
    const std::optional<QDateTime> noon = noonUTC(day);
    if (!noon)
        return day;
    return localeOf(lang).toString(noon->date(), u"dddd"_s);
}

Labels labels(const StandupFacts& facts, const QString& lang)
{
    Labels labels{phrase(u"labelYesterday"_s, lang), phrase(u"labelToday"_s, lang),
                  phrase(u"labelBlockers"_s, lang), phrase(u"noBlockers"_s, lang)};
    // If the last workday was not yesterday, its weekday becomes the label: on a Monday after a
    // free weekend the line starts with "Friday". Without a last workday the label for yesterday
    // stays.
    if (facts.lastWorkday && !facts.lastWorkday->isYesterday)
        labels.first = capitalised(weekdayName(facts.lastWorkday->date, lang));
    return labels;
}

// Pass the language the text was rendered in, or the line pattern may not fit its words.
QString StandupText::joined(const QString& lang) const
{
    return QStringList{standupLine(labels.first, first, lang), standupLine(labels.today, today, lang),
                       standupLine(labels.blockers, blockers, lang)}
        .join(u'\n');
}

// Fills the first line from the last workday, today's line from up to three parts, and the
// blockers from the overdue items. Planned items are split in one pass, keeping their order.
StandupText renderStandup(const StandupFacts& facts, const QString& lang)
{
    StandupText text;
    text.labels = labels(facts, lang);
    text.first = facts.lastWorkday
                     ? taskListPhrase(facts.lastWorkday->totalMinutes, facts.lastWorkday->tasks, lang)
                     : phrase(u"noTime"_s, lang);

    QStringList upcoming;
    QStringList overdue;
    for (const PlannedItem& item : facts.planned) {
        if (item.overdue) {
            const QString task = quotedWithDetails(item.title, {item.project}, lang);
            // An overdue item with a due date tells since when; one without falls back to the
            // plain phrase. Its priority is not mentioned.
            overdue.append(item.dueDate ? phrase(u"overdueSince"_s, lang,
                                                 {{u"s"_s, task}, {u"x"_s, shortDay(*item.dueDate, lang)}})
                                        : phrase(u"overdue"_s, lang, {{u"s"_s, task}}));
            continue;
        }
        QString due;
        if (item.dueDate)
            due = *item.dueDate == facts.today
                      ? phrase(u"dueToday"_s, lang)
                      : phrase(u"due"_s, lang, {{u"d"_s, shortDay(*item.dueDate, lang)}});
        const QString high = item.highPriority ? phrase(u"high"_s, lang) : QString();
        upcoming.append(quotedWithDetails(item.title, {item.project, due, high}, lang));
    }

    QStringList parts;
    if (facts.todayMinutes >= 1)
        parts.append(taskListPhrase(facts.todayMinutes, facts.todayTasks, lang));
    if (facts.running) {
        const QString task =
            quotedWithDetails(facts.running->title,
                              {facts.running->project, formatDuration(facts.running->minutes, lang)}, lang);
        parts.append(phrase(u"running"_s, lang, {{u"s"_s, task}}));
    } else if (parts.isEmpty() && !upcoming.isEmpty()) {
        parts.append(phrase(u"nothingTracked"_s, lang));
    }
    if (!upcoming.isEmpty())
        parts.append(phrase(u"planned"_s, lang, {{u"s"_s, joinNames(upcoming, lang, 4)}}));
    // Starts at 1 because later parts open a new sentence, while the first follows the label and
    // keeps its case.
    for (qsizetype i = 1; i < parts.size(); ++i)
        parts[i] = capitalised(parts[i]);
    if (parts.isEmpty())
        text.today = phrase(u"nothingToday"_s, lang);
    // Joins the parts from left to right: the first two become one text, which is then joined with
    // the third. The phrase decides what stands between sentences.
    for (const QString& part : parts)
        text.today = text.today.isEmpty()
                         ? part
                         : phrase(u"sentences"_s, lang, {{u"a"_s, text.today}, {u"b"_s, part}});
    text.blockers = overdue.isEmpty() ? text.labels.noBlockers : joinNames(overdue, lang, 4);
    return text;
}

// A previous week of 0 is handled first, as there is nothing to compare with. 300 minutes against
// 420 gives a difference of -120, written as the "less" phrase with 2 h.
QString recapChange(const RecapFacts& facts, const QString& lang)
{
    if (facts.previousTotalMinutes == 0)
        return phrase(u"changeNone"_s, lang);
    const qint64 diff = facts.totalMinutes - facts.previousTotalMinutes;
    if (diff == 0)
        return phrase(u"changeSame"_s, lang);
    return phrase(diff > 0 ? u"changeMore"_s : u"changeLess"_s, lang,
                  {{u"d"_s, formatDuration(diff > 0 ? diff : -diff, lang)}});
}

QString renderRecap(const RecapFacts& facts, const QString& lang)
{
    // Japanese sentences follow each other without a blank.
    const QString joiner = languageCode(lang) == u"ja"_s ? QString() : u" "_s;
    const QString count = QString::number(facts.overdueOpenTasks);
    // Prepared before the branches because it closes the recap in both, also in a week without
    // tracked time.
    const QString overdue = facts.overdueOpenTasks >= 1
                                ? phrase(facts.overdueOpenTasks == 1 ? u"overdueOpenOne"_s : u"overdueOpen"_s,
                                         lang, {{u"n"_s, count}})
                                : QString();

    QStringList sentences;
    // An empty week skips days, projects and completed tasks, and mentions the previous week's
    // time if there was any.
    if (facts.totalMinutes == 0) {
        sentences.append(facts.previousTotalMinutes >= 1
                             ? phrase(u"noTimeWeekBefore"_s, lang,
                                      {{u"x"_s, formatDuration(facts.previousTotalMinutes, lang)}})
                             : phrase(u"noTimeWeek"_s, lang));
    } else {
        sentences.append(
            phrase(u"weekTracked"_s, lang,
                   {{u"d"_s, formatDuration(facts.totalMinutes, lang)}, {u"c"_s, recapChange(facts, lang)}}));
        sentences.append(phrase(facts.daysWorked == 1 ? u"daysWorkedOne"_s : u"daysWorked"_s, lang,
                                {{u"n"_s, QString::number(facts.daysWorked)}}));
        // The first project is named as the one with most time, so the list must arrive sorted by
        // time. Up to three more follow, four in all: with six projects the last two are only
        // counted.
        if (!facts.projects.isEmpty()) {
            QStringList projects;
            for (const ProjectLine& line : facts.projects) {
                const QString earned =
                    line.earnings > 0 ? phrase(u"earned"_s, lang,
                                               {{u"d"_s, formatMoney(line.earnings, facts.currency, lang)}})
                                      : QString();
                // The empty text for a project without earnings is dropped by paren(), leaving its
                // time alone.
                projects.append(
                    quotedWithDetails(line.name, {formatDuration(line.minutes, lang), earned}, lang));
            }
            sentences.append(projects.size() == 1 ? phrase(u"mostTime"_s, lang, {{u"s"_s, projects.first()}})
                                                  : phrase(u"mostTimeFollowed"_s, lang,
                                                           {{u"s"_s, projects.first()},
                                                            {u"x"_s, joinNames(projects.mid(1), lang, 3)}}));
        }
        if (facts.completedTasks.isEmpty()) {
            sentences.append(phrase(u"noneCompleted"_s, lang));
        } else {
            QStringList titles;
            for (const QString& title : facts.completedTasks)
                titles.append(quote(title, lang));
            sentences.append(phrase(u"completed"_s, lang, {{u"s"_s, joinNames(titles, lang, 4)}}));
        }
    }
    if (!overdue.isEmpty())
        sentences.append(overdue);
    return sentences.join(joiner);
}

} // namespace WorkSummary
