/*
 * Sums up tracked time into Facts and renders them either as fixed sentences or as plain lines for
 * the model. The model's reply passes through cleanAnswer and then problem, which compares its
 * quoted names, digits and wording with the same Facts. factsText serves both as the model's input
 * and as the source of the permitted numbers, so the two cannot drift apart.
 */
#include "tasks/InspectorRecap.h"

#include "records/IsoDate.h"
#include "text/BoardTexts.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TextFill.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace InspectorRecap {

namespace {

constexpr qint64 weekSeconds = 7 * 24 * 3600;

QString text(const char* key, const QString& lang)
{
    return inspectorRecapText(QString::fromLatin1(key), lang);
}

// Compatibility-composed, lower case, straight apostrophes, one blank for each run of white space.
QString normalised(const QString& text)
{
    // NFKC also turns no-break spaces and full-width letters into their plain forms, so names
    // match whichever form the model wrote.
    QString result = text.normalized(QString::NormalizationForm_KC).toLower();
    result.replace(QChar(0x2019), u'\'');
    result.replace(QChar(0x2018), u'\'');
    return result.simplified();
}

// The inner parts of the passages between quotation marks.
QStringList quotedSegments(const QString& text)
{
    static const QRegularExpression quoted(QStringLiteral(
        "[\"\u201C\u201E\u00AB\u300C]([^\"\u201C\u201D\u201E\u00AB\u00BB\u300C\u300D\n]{1,200})"
        "[\"\u201D\u00BB\u201C\u300D]"));
    QStringList segments;
    for (QRegularExpressionMatchIterator it = quoted.globalMatch(text); it.hasNext();)
        segments.append(it.next().captured(1));
    return segments;
}

bool quotesAreFacts(const QString& text, const QStringList& names)
{
    QSet<QString> known;
    for (const QString& name : names) {
        // A quotation of blanks normalises to an empty string, so an empty project name must not
        // become a known one.
        if (!name.isEmpty())
            known.insert(normalised(name));
    }
    const QStringList segments = quotedSegments(text);
    // An answer without quotations passes, since all_of is true for an empty list.
    return std::all_of(segments.cbegin(), segments.cend(),
                       [&](const QString& segment) { return known.contains(normalised(segment)); });
}

// Runs are compared as text, not as values: "1.5" gives "1" and "5", and "05" is not the same as
// "5".
QStringList digitRuns(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QStringList runs;
    for (QRegularExpressionMatchIterator it = digits.globalMatch(text); it.hasNext();)
        runs.append(it.next().captured());
    return runs;
}

QSet<QString> words(const QString& text)
{
    // Apostrophes and hyphens after the first letter stay in the word, so "follow-up" is one word.
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{M}][\\p{L}\\p{M}'\u2019-]*"));
    QSet<QString> found;
    for (QRegularExpressionMatchIterator it = word.globalMatch(normalised(text)); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

// An English phrase of the recap's own kind in an answer that should be in another language.
std::optional<QString> englishFiller(const QString& answer, const QString& lang, const QStringList& names)
{
    if (lang == QStringLiteral("en"))
        return std::nullopt;
    // Quoted passages are cut out first, so that a quoted project name such as "Planned" does not
    // count as English wording.
    QString unquoted = answer;
    for (const QString& segment : quotedSegments(answer))
        unquoted.replace(segment, QStringLiteral(" "));
    static const QRegularExpression phrases(
        QStringLiteral(
            "(?<![A-Za-z0-9_])(tracked|mostly on|planned|nothing (?:tracked|yet)|overdue|due today|"
            "due on|high priority|no blockers|this week|previous week|last week|earned|completed|"
            "worked on|time went|followed by)(?![A-Za-z0-9_])"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression project(QStringLiteral("(?<![A-Za-z0-9_])(projects?)(?![A-Za-z0-9_])"),
                                            QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = phrases.match(unquoted);
    // Dutch uses the word "project" too, so there it proves nothing.
    if (!match.hasMatch() && lang != QStringLiteral("nl"))
        match = project.match(unquoted);
    if (!match.hasMatch())
        return std::nullopt;
    const QString phrase = match.captured(1);
    QSet<QString> nameWords;
    for (const QString& name : names)
        nameWords.unite(words(name));
    const QStringList phraseWords = phrase.toLower().split(u' ', Qt::SkipEmptyParts);
    // The phrase is excused when all its words occur in project names, which the model may have
    // written without quotation marks. With a project called "Overdue invoices", the word
    // "overdue" is no filler.
    const bool fromNames = std::all_of(phraseWords.cbegin(), phraseWords.cend(),
                                       [&](const QString& word) { return nameWords.contains(word); });
    return fromNames ? std::nullopt : std::optional(phrase);
}

// Sentences, not counting the points inside the durations of the facts.
int sentenceCount(const QString& answer, const Facts& facts)
{
    // No-break spaces become plain ones in both the answer and the durations, so that a duration
    // is found whichever blank the model used.
    const auto blanks = [](QString text) {
        text.replace(QChar(0x00A0), u' ');
        text.replace(QChar(0x202F), u' ');
        return text;
    };
    // Besides the two totals, the difference between the weeks is masked, as an answer comparing
    // them may state it.
    QStringList values{formatHM(facts.lastWeekSeconds), formatHM(facts.weekBeforeSeconds),
                       formatHM(std::abs(facts.lastWeekSeconds - facts.weekBeforeSeconds))};
    for (const auto& [name, seconds] : facts.projects)
        values.append(formatHM(seconds));
    // Longest first, because replacing a short duration that is part of a longer one would leave
    // the rest of the longer one unmasked.
    std::stable_sort(values.begin(), values.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString masked = blanks(answer);
    for (const QString& value : std::as_const(values)) {
        if (!value.isEmpty())
            masked.replace(blanks(value), QStringLiteral("X"));
    }
    static const QRegularExpression ends(QStringLiteral("[.!?\u3002]"));
    int count = 0;
    // Pieces without text are dropped: "Good week... Well done!" counts as 2, and a text without
    // an end mark counts as 1.
    for (const QString& piece : masked.split(ends)) {
        if (!piece.trimmed().isEmpty())
            ++count;
    }
    return count;
}

} // namespace

Facts facts(const AssistantArea::RecapInputs& inputs)
{
    QHash<QString, QString> projectNames;
    for (const Project& project : inputs.work.projects)
        projectNames.insert(project.id, project.name);
    Facts result;
    QHash<QString, qint64> byProject;
    QSet<QDate> days;
    QSet<QString> counted;
    for (const TimeEntry& entry : inputs.work.entries) {
        // An entry whose end cannot be read is left out, as is a repeated id, so that no time is
        // added twice.
        const std::optional<QDateTime> ended = isoDate(std::optional(entry.ended_at));
        if (!ended || counted.contains(entry.id))
            continue;
        counted.insert(entry.id);
        const qint64 age = ended->secsTo(inputs.now);
        // The entry ends after now, so it belongs to neither week.
        if (age < 0)
            continue;
        // The whole duration goes to the week in which the entry ended, even when it began before
        // that week. An age of exactly 604800 seconds already belongs to the week before, and one
        // of 1209600 to neither.
        if (age < weekSeconds) {
            result.lastWeekSeconds += entry.duration_seconds;
            byProject[entry.project_id] += entry.duration_seconds;
            // Days are calendar dates of the end in the given zone. Since the window is 7 times 24
            // hours back from now and not seven dates, it can touch eight of them.
            days.insert(ended->toTimeZone(inputs.zone).date());
        } else if (age < 2 * weekSeconds) {
            result.weekBeforeSeconds += entry.duration_seconds;
        }
    }
    result.daysWorked = int(days.size());
    // A project that is not among the inputs is listed under its id.
    for (auto it = byProject.cbegin(); it != byProject.cend(); ++it)
        result.projects.append({projectNames.value(it.key(), it.key()), it.value()});
    // The hash gives its items in no fixed order, so equal times are ordered by name to make the
    // result the same on each run.
    std::sort(result.projects.begin(), result.projects.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    return result;
}

QString fixedText(const Facts& facts, const QString& lang)
{
    // Less than a minute in the last week counts as nothing, whatever the week before holds.
    if (facts.lastWeekSeconds < 60)
        return text("recapNothing", lang);
    QString sentences = TextFill::braces(text("recapTracked", lang),
                                         {{QStringLiteral("time"), formatHM(facts.lastWeekSeconds)},
                                          {QStringLiteral("days"), QString::number(facts.daysWorked)},
                                          {QStringLiteral("before"), formatHM(facts.weekBeforeSeconds)}});
    if (!facts.projects.isEmpty()) {
        // The first project is the one with the most time, which relies on the order set by
        // facts().
        sentences +=
            u' ' + TextFill::braces(text("recapMost", lang),
                                    {{QStringLiteral("project"), facts.projects.first().first},
                                     {QStringLiteral("time"), formatHM(facts.projects.first().second)}});
    }
    return sentences;
}

QString factsText(const Facts& facts)
{
    // These lines stay English in each interface language. problem() takes its permitted numbers
    // from them, so the 7 in the labels is what lets an answer say "7 days"; changing a label
    // changes what is accepted.
    QStringList lines{QStringLiteral("Tracked in the last 7 days: ") + formatHM(facts.lastWeekSeconds),
                      QStringLiteral("Tracked in the 7 days before: ") + formatHM(facts.weekBeforeSeconds),
                      QStringLiteral("Days worked in the last 7 days: ") + QString::number(facts.daysWorked)};
    for (const auto& [name, seconds] : facts.projects)
        lines.append(QStringLiteral("Project \"") + name + QStringLiteral("\": ") + formatHM(seconds));
    return lines.join(u'\n');
}

QString systemPrompt(const QString& lang)
{
    // Remains English when the code is not among the supported languages.
    QString language = QStringLiteral("English");
    for (const Loc::Language& known : Loc::supported()) {
        if (known.code == lang)
            language = known.label;
    }
    return QStringLiteral("You write a short recap of a freelancer's tracked work of the last 7 days, "
                          "compared with the 7 days before, from the FACTS you are given. Write 2 to 4 "
                          "sentences of plain text in the language ") +
           language +
           QStringLiteral(", addressing the user as \"you\". Use only the names and numbers in the FACTS; "
                          "invent nothing. No markdown, no heading, no list.");
}

std::optional<QString> cleanAnswer(const QString& answer)
{
    QString cleaned = answer.trimmed();
    if (cleaned.startsWith(QStringLiteral("```"))) {
        // The whole first line goes, including a language word after the fence. An answer of one
        // fenced line therefore becomes empty and yields none.
        const qsizetype firstBreak = cleaned.indexOf(u'\n');
        cleaned = firstBreak < 0 ? QString() : cleaned.mid(firstBreak + 1);
        if (cleaned.endsWith(QStringLiteral("```")))
            cleaned.chop(3);
        cleaned = cleaned.trimmed();
    }
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

// The checks run in order and the first that fails gives the code. The caller is expected to pass
// text from cleanAnswer, as blanks around it are not removed here.
std::optional<QString> problem(const QString& answer, const Facts& facts, const QString& lang)
{
    if (answer.isEmpty())
        return QStringLiteral("empty");
    if (answer.contains(u'<') || answer.contains(u'>'))
        return QStringLiteral("placeholder");
    // White space must follow the mark, so a line starting with "-5" is no list while "- 5" and
    // "2. " are.
    static const QRegularExpression listLine(QStringLiteral("(?m)^\\s*([-*\u2022]|\\d+\\.)\\s"));
    if (listLine.match(answer).hasMatch())
        return QStringLiteral("list");
    const int sentences = sentenceCount(answer, facts);
    // Wider than the 2 to 4 sentences the prompt asks for, so a slightly short or long answer is
    // still used.
    if (sentences < 1 || sentences > 7)
        return QStringLiteral("sentences:") + QString::number(sentences);
    QStringList names;
    for (const auto& [name, seconds] : facts.projects)
        names.append(name);
    if (!quotesAreFacts(answer, names))
        return QStringLiteral("unknown_name");
    const QStringList known = digitRuns(factsText(facts));
    const QStringList numbers = digitRuns(answer);
    // Each run only has to occur somewhere in the facts; whether it stands beside the right name
    // is not checked. Digits in project names are permitted too, as factsText includes the names.
    if (!std::all_of(numbers.cbegin(), numbers.cend(),
                     [&](const QString& run) { return known.contains(run); }))
        return QStringLiteral("unknown_number");
    if (const std::optional<QString> filler = englishFiller(answer, lang, names))
        return QStringLiteral("english:") + *filler;
    return std::nullopt;
}

} // namespace InspectorRecap
