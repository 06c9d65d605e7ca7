#include "summaries/AnswerChecks.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace WorkSummary {

namespace {

QString normalised(const QString& text)
{
    QString result = text.normalized(QString::NormalizationForm_KC).toLower();
    result.replace(u'\u2019', u'\'').replace(u'\u2018', u'\'');
    static const QRegularExpression space(u"\\s+"_s);
    result.replace(space, u" "_s);
    return result;
}

QString labelForm(QString text)
{
    text.replace(u'\uFF1A', u':').replace(u'\u2019', u'\'').replace(u'\u2018', u'\'');
    return text.toLower();
}

QStringList nonEmptyTrimmedLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// The answer's digit runs that the facts do not hold.
bool hasUnknownNumber(const QString& text, const QString& factsText)
{
    const QStringList known = digitRuns(factsText);
    const QSet<QString> knownSet(known.begin(), known.end());
    const QStringList runs = digitRuns(text);
    return std::any_of(runs.begin(), runs.end(),
                       [&knownSet](const QString& run) { return !knownSet.contains(run); });
}

// The value texts whose points and digits do not end or count as sentences.
QStringList maskedValues(const RecapFacts& facts, const QString& lang)
{
    QStringList values = {formatDuration(facts.totalMinutes, lang),
                          formatDuration(facts.previousTotalMinutes, lang),
                          formatDuration(std::abs(facts.totalMinutes - facts.previousTotalMinutes), lang)};
    for (const ProjectLine& line : facts.projects)
        values.append(formatDuration(line.minutes, lang));
    for (const ProjectLine& line : facts.projects)
        values.append(formatMoney(line.earnings, facts.currency, lang));
    values.append(formatMoney(facts.earningsTotal, facts.currency, lang));
    values.append(shortDay(facts.from, lang));
    values.append(shortDay(facts.to, lang));
    for (QString& value : values)
        value.replace(u'\u00A0', u' ').replace(u'\u202F', u' ');
    std::stable_sort(values.begin(), values.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return values;
}

qsizetype sentenceCount(const QString& text, const RecapFacts& facts, const QString& lang)
{
    QString masked = text;
    masked.replace(u'\u00A0', u' ').replace(u'\u202F', u' ');
    for (const QString& value : maskedValues(facts, lang)) {
        if (!value.isEmpty())
            masked.replace(value, u"X"_s);
    }
    static const QRegularExpression ends(u"[.!?\u3002]"_s);
    qsizetype count = 0;
    for (const QString& piece : masked.split(ends)) {
        if (!piece.trimmed().isEmpty())
            ++count;
    }
    return count;
}

} // namespace

QString cleanOutput(const QString& answer)
{
    QString text = answer;
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    text.remove(u"**"_s).remove(u"__"_s);
    static const QRegularExpression heading(u"(?m)^#+[ \\t]*"_s);
    static const QRegularExpression emDash(u"\\s*\u2014\\s*"_s);
    static const QRegularExpression trailingBlanks(u"[ \\t]+\\n"_s);
    static const QRegularExpression manyBreaks(u"\\n{3,}"_s);
    text.remove(heading);
    text.replace(emDash, u", "_s);
    text.replace(trailingBlanks, u"\n"_s);
    text.replace(manyBreaks, u"\n\n"_s);
    return text.trimmed();
}

bool startsWithLabel(const QString& line, const QString& label)
{
    const QString form = labelForm(line.trimmed());
    const QString labelText = labelForm(label);
    if (!form.startsWith(labelText))
        return false;
    return form.mid(labelText.size()).trimmed().startsWith(u':');
}

QStringList quotedSegments(const QString& text)
{
    static const QRegularExpression quoted(
        u"[\"\u201C\u201E\u00AB\u300C]([^\\n\"\u201C\u201E\u00AB\u300C\u201D\u00BB\u300D]{1,200})[\"\u201D\u00BB\u201C\u300D]"_s);
    QStringList segments;
    for (const QRegularExpressionMatch& match : quoted.globalMatch(text))
        segments.append(match.captured(1));
    return segments;
}

bool quotesAreFacts(const QString& text, const QStringList& names)
{
    QSet<QString> known;
    for (const QString& name : names) {
        if (!name.isEmpty())
            known.insert(normalised(name));
    }
    const QStringList segments = quotedSegments(text);
    return std::all_of(segments.begin(), segments.end(),
                       [&known](const QString& segment) { return known.contains(normalised(segment)); });
}

QStringList digitRuns(const QString& text)
{
    static const QRegularExpression digits(u"[0-9]+"_s);
    QStringList runs;
    for (const QRegularExpressionMatch& match : digits.globalMatch(text))
        runs.append(match.captured());
    return runs;
}

QStringList words(const QString& text)
{
    static const QRegularExpression word(u"[\\p{L}\\p{M}][\\p{L}\\p{M}'\u2019-]*"_s);
    QStringList result;
    for (const QRegularExpressionMatch& match : word.globalMatch(normalised(text)))
        result.append(match.captured());
    return result;
}

std::optional<QString> englishFiller(const QString& answer, const QString& lang, const QStringList& names)
{
    const QString code = languageCode(lang);
    if (code == u"en"_s)
        return std::nullopt;
    QString text = answer;
    for (const QString& segment : quotedSegments(answer))
        text.replace(segment, u" "_s);
    static const QRegularExpression phrases(
        u"(?<![A-Za-z0-9_])(tracked|mostly on|planned|nothing (?:tracked|yet)|overdue|due today|due on|high "
        u"priority|no blockers|this week|previous week|last week|earned|completed|worked on|time "
        u"went|followed "
        u"by)(?![A-Za-z0-9_])"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression project(u"(?<![A-Za-z0-9_])(projects?)(?![A-Za-z0-9_])"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = phrases.match(text);
    if (!match.hasMatch() && code != u"nl"_s)
        match = project.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString found = match.captured(1);
    QSet<QString> nameWords;
    for (const QString& name : names) {
        for (const QString& word : words(name))
            nameWords.insert(word);
    }
    const QStringList foundWords = found.toLower().split(u' ', Qt::SkipEmptyParts);
    const bool fromNames =
        std::all_of(foundWords.begin(), foundWords.end(),
                    [&nameWords](const QString& word) { return nameWords.contains(word); });
    if (fromNames)
        return std::nullopt;
    return found;
}

QString toThreeLines(const QString& answer, const Labels& labels, const QString& lang)
{
    QString text = answer;
    if (nonEmptyTrimmedLines(text).size() == 1) {
        for (const QString& label : {labels.today, labels.blockers}) {
            const QRegularExpression before(u"(?:[ \\t]+|(\u3002)[ \\t]*)("_s +
                                                QRegularExpression::escape(label) + u"\\s*[:\uFF1A])"_s,
                                            QRegularExpression::CaseInsensitiveOption);
            if (!before.isValid())
                continue;
            const QRegularExpressionMatch match = before.match(text);
            if (match.hasMatch())
                text.replace(match.capturedStart(), match.capturedLength(),
                             match.captured(1) + u"\n"_s + match.captured(2));
        }
    }
    const QStringList lines = nonEmptyTrimmedLines(text);
    if (lines.size() == 3 && !startsWithLabel(lines[2], labels.blockers)) {
        const auto bare = [](const QString& line) {
            static const QRegularExpression trailing(u"[.\u3002\\s]+$"_s);
            return labelForm(line).remove(trailing);
        };
        if (bare(lines[2]) == bare(labels.noBlockers)) {
            return QStringList{lines[0], lines[1], standupLine(labels.blockers, labels.noBlockers, lang)}
                .join(u'\n');
        }
    }
    return text;
}

namespace {

// The checks every answer passes last: quoted names, numbers and English filler.
std::optional<QString> factProblem(const QString& text, const QStringList& names, const QString& factsText,
                                   const QString& lang)
{
    if (!quotesAreFacts(text, names))
        return u"unknown_name"_s;
    if (hasUnknownNumber(text, factsText))
        return u"unknown_number"_s;
    if (const std::optional<QString> filler = englishFiller(text, lang, names))
        return u"english:"_s + *filler;
    return std::nullopt;
}

} // namespace

std::optional<QString> standupProblem(const QString& text, const Labels& labels, const QStringList& names,
                                      const QString& factsText, const QString& lang)
{
    const QStringList lines = nonEmptyTrimmedLines(text);
    if (lines.size() != 3)
        return u"lines:"_s + QString::number(lines.size());
    if (!startsWithLabel(lines[0], labels.first) || !startsWithLabel(lines[1], labels.today) ||
        !startsWithLabel(lines[2], labels.blockers))
        return u"labels"_s;
    if (text.contains(u'<') || text.contains(u'>'))
        return u"placeholder"_s;
    return factProblem(text, names, factsText, lang);
}

std::optional<QString> recapProblem(const QString& text, const QStringList& names, const QString& factsText,
                                    const RecapFacts& facts, const QString& lang)
{
    if (text.isEmpty())
        return u"empty"_s;
    if (text.contains(u'<') || text.contains(u'>'))
        return u"placeholder"_s;
    static const QRegularExpression list(u"(?m)^\\s*([-*\u2022]|\\d+\\.)\\s"_s);
    if (list.match(text).hasMatch())
        return u"list"_s;
    const qsizetype sentences = sentenceCount(text, facts, lang);
    if (sentences < 1 || sentences > 7)
        return u"sentences:"_s + QString::number(sentences);
    return factProblem(text, names, factsText, lang);
}

} // namespace WorkSummary
