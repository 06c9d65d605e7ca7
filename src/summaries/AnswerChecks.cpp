/*
 * Tidies a written work summary and tests that it says nothing its facts do not hold. cleanOutput
 * and toThreeLines repair the form; standupProblem and recapProblem then judge the text, returning
 * none when it passes or a short code for the first failure. Both test the shape first and end in
 * factProblem, which holds quotes, name-like words, numbers and English phrases against the given
 * names and facts text. For numbers and name-like words the quoted passages and known names are
 * blanked out beforehand, so a digit or capital inside a project name is not taken for a claim.
 */
#include "summaries/AnswerChecks.h"

#include "summaries/SentenceWords.h"
#include "text/FeatureTexts.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace WorkSummary {

namespace {

// The form in which names and words are compared; both sides must pass through it. Compatibility
// normalisation folds full-width letters and turns no-break spaces into plain ones, so the later
// whitespace step catches them too. Blanks at the ends are reduced but not trimmed.
QString normalised(const QString& text)
{
    QString result = text.normalized(QString::NormalizationForm_KC).toLower();
    result.replace(u'\u2019', u'\'').replace(u'\u2018', u'\'');
    static const QRegularExpression space(u"\\s+"_s);
    result.replace(space, u" "_s);
    return result;
}

// Lighter than normalised(): it swaps single characters and lower-cases but leaves blanks alone.
// startsWithLabel cuts the label off by its length, so line and label both have to be in this
// form.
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

// The text with its quoted passages and, longest first, the names written
// without quotes (as whole words) blanked out: what is left is the answer's
// own wording.
QString withoutNames(const QString& text, const QStringList& names)
{
    QString rest = text;
    static const QRegularExpression quoted(
        u"[\"\u201C\u201E\u00AB\u300C][^\\n\"\u201C\u201E\u00AB\u300C\u201D\u00BB\u300D]{1,200}[\"\u201D\u00BB\u201C\u300D]"_s);
    rest.replace(quoted, u" "_s);
    QStringList longestFirst = names;
    // With "Acme" blanked before "Acme Corp", a lone "Corp" would be left over and look like an
    // unknown name.
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& name : longestFirst) {
        if (name.trimmed().isEmpty())
            continue;
        // The lookarounds keep the name "Ann" from being cut out of "Annual", and escape() lets a
        // name such as "C++" match literally.
        const QRegularExpression whole(u"(?<![\\p{L}\\p{N}])"_s + QRegularExpression::escape(name) +
                                           u"(?![\\p{L}\\p{N}])"_s,
                                       QRegularExpression::CaseInsensitiveOption);
        rest.replace(whole, u" "_s);
    }
    return rest;
}

// Leaves out the line break on purpose: writtenValues must not take a unit from the next line, and
// startsSentence has to see the break as a boundary.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u202F';
}

// A number as written ("1,234.56", "10:30") with what stands right beside it:
// a currency sign before or after it, a percent sign, or the word after it
// ("4 h", "7 Dec"), lower-cased; empty for a bare number ("Days worked: 3.").
struct WrittenValue
{
    QString number;
    QString unit;

    bool operator==(const WrittenValue&) const = default;
};

QList<WrittenValue> writtenValues(const QString& text)
{
    // A separator counts only with digits after it, so the full stop in "worked 3." stays outside
    // the number while "1,234.56" and "10:30" are each one value.
    static const QRegularExpression number(u"[0-9]+(?:[.,:][0-9]+)*"_s);
    QList<WrittenValue> values;
    for (const QRegularExpressionMatch& match : number.globalMatch(text)) {
        WrittenValue value{match.captured(), QString()};
        // Looks past at most one blank on each side. A currency sign in front wins over whatever
        // follows: "€ 12.50" gives 12.50 with "€", "4 h" gives 4 with "h", and "3." gives 3 with
        // an empty unit.
        qsizetype before = match.capturedStart() - 1;
        if (before >= 0 && isBlank(text.at(before)))
            --before;
        qsizetype after = match.capturedEnd();
        if (after < text.size() && isBlank(text.at(after)))
            ++after;
        if (before >= 0 && text.at(before).category() == QChar::Symbol_Currency) {
            value.unit = text.at(before);
        } else if (after < text.size() &&
                   (text.at(after) == u'%' || text.at(after).category() == QChar::Symbol_Currency)) {
            value.unit = text.at(after);
        } else {
            qsizetype end = after;
            while (end < text.size() && (text.at(end).isLetter() || text.at(end).isMark()))
                ++end;
            value.unit = text.mid(after, end - after).toLower();
        }
        values.append(value);
    }
    return values;
}

// The units a value must carry exactly as the facts write it: the duration's
// in the answer's language and in English. Signs (currency, percent) are
// always exact.
QSet<QString> exactUnits(const QString& lang)
{
    // Written in lower case because writtenValues lower-cases word units. The English words are
    // included for every language, so an English "hours" in a translated answer is held to the
    // strict rule as well.
    QSet<QString> units{u"h"_s, u"m"_s, u"min"_s, u"hour"_s, u"hours"_s, u"minute"_s, u"minutes"_s};
    for (const QString& key : {u"hourUnit"_s, u"minuteUnit"_s}) {
        for (const QString& word : phrase(key, lang).split(u' ', Qt::SkipEmptyParts))
            units.insert(word.toLower());
    }
    return units;
}

// An amount, a duration, a percentage, a date or a count the facts do not
// hold as written: "4 h" is not the 4 of "Monday 4 January". A count the
// facts give bare ("Days worked: 3.") may be written with its noun ("3 days").
bool hasUnknownValue(const QString& text, const QString& factsText, const QStringList& names,
                     const QString& lang)
{
    // Names are blanked out of the facts too. Otherwise a project called "Route 66" would make a
    // bare 66 a known value.
    const QList<WrittenValue> known = writtenValues(withoutNames(factsText, names));
    const QSet<QString> exact = exactUnits(lang);
    const auto isKnown = [&](const WrittenValue& value) {
        if (known.contains(value))
            return true;
        // Only a word that is not a time unit may fall back to the bare number. With a bare 3 in
        // the facts, "3 days" passes, while "3 h" and "3 %" need that very pair in the facts.
        const bool loose =
            !value.unit.isEmpty() && value.unit.at(0).isLetter() && !exact.contains(value.unit);
        return loose && known.contains(WrittenValue{value.number, QString()});
    };
    const QList<WrittenValue> written = writtenValues(withoutNames(text, names));
    return !std::all_of(written.cbegin(), written.cend(), isKnown);
}

// Whether a word starts a sentence or a line: nothing but blanks stands
// between it and the text's start, a line break or a sentence's end.
bool startsSentence(const QString& text, qsizetype at)
{
    // Skips blanks only, so a word after an opening bracket or a dash counts as standing inside a
    // sentence, and its capital weighs more in hasUnknownNameLike.
    qsizetype before = at - 1;
    while (before >= 0 && isBlank(text.at(before)))
        --before;
    if (before < 0)
        return true;
    static const QString ends = u".!?:;\n\u3002\uFF01\uFF1F\uFF1A"_s;
    return ends.contains(text.at(before));
}

// A word of the answer's own that looks like a name ("Globex", "iPhone", "ACMEX")
// and that neither the facts nor the language's fixed phrases hold. A word
// with a capital inside always looks like one. A capitalised word opening a
// sentence or a line (after a label's ":") does too, unless it is one of the
// language's ordinary words ("The", "Planning", "Monday"). A word in capitals
// that the language's dictionary knows as written ("OK", "PDF") is an
// abbreviation, not a name, wherever it stands. Where capitals do
// not tell names apart (German nouns), only a capital inside counts.
bool hasUnknownNameLike(const QString& text, const QString& factsText, const QStringList& names,
                        const QString& lang)
{
    // The facts are read with their names still in them, so one word of a longer name, such as
    // "Acme" from "Acme Corp", is known on its own. words() returns normalised forms, which is why
    // each found word is normalised before the lookup.
    QSet<QString> known;
    for (const QString& word : words(factsText))
        known.insert(word);
    for (const QString& phraseText : summaryPhraseLocales().value(languageCode(lang)))
        for (const QString& word : words(phraseText))
            known.insert(word);
    const bool nounsCapitalised = languageCode(lang) == u"de"_s;
    const QString rest = withoutNames(text, names);
    static const QRegularExpression word(u"[\\p{L}\\p{M}][\\p{L}\\p{M}'\u2019-]*"_s);
    for (const QRegularExpressionMatch& match : word.globalMatch(rest)) {
        const QString found = match.captured();
        if (found.size() < 2)
            continue;
        const QString form = normalised(found);
        if (known.contains(form))
            continue;
        const bool innerCapital =
            std::any_of(found.cbegin() + 1, found.cend(), [](QChar c) { return c.isUpper(); });
        const bool capital = found.at(0).isUpper() || found.at(0).isTitleCase();
        // Has to come before the inner-capital test: "PDF" has capitals after its first letter and
        // would be reported there.
        if (capital && isKnownAbbreviation(found, languageCode(lang)) == true)
            continue;
        if (innerCapital)
            return true;
        // From here only words with a single leading capital remain of interest. Lower-case words
        // pass, as do all remaining words in German and the pronoun "I".
        if (!capital || nounsCapitalised || isPronounI(found, languageCode(lang)))
            continue;
        // Inside a sentence the capital alone is enough to report the word; at a sentence start,
        // where any word has one, the ordinary-opener lookup decides.
        if (!startsSentence(rest, match.capturedStart()))
            return true;
        if (isOrdinarySentenceOpener(found, languageCode(lang)) == false)
            return true;
    }
    return false;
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
    // sentenceCount makes the same replacement in the answer, so a value matches whether its
    // blanks were written as plain or no-break ones.
    for (QString& value : values)
        value.replace(u'\u00A0', u' ').replace(u'\u202F', u' ');
    // Longest first, so that a short value which is also part of a longer one does not break up
    // the longer one before it is masked.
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
    // Counts the non-blank pieces between end marks: "Done. Good." splits into "Done", " Good" and
    // an empty piece, giving 2. An ellipsis adds nothing, and a last sentence without a full stop
    // still counts.
    qsizetype count = 0;
    for (const QString& piece : masked.split(ends)) {
        if (!piece.trimmed().isEmpty())
            ++count;
    }
    return count;
}

} // namespace

// The order matters. Line breaks are unified first because the later patterns know only \n, and
// trailing blanks go before the runs of breaks are shortened, since a line holding only spaces
// would otherwise hide such a run. A dash takes the whitespace around it along, line breaks
// included, so the lines on either side of it are joined by a comma.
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

// The label must be followed by a colon, plain or full-width, with blanks allowed between. For the
// label "Today", "today : tests" passes and "Todays: tests" does not, as "s" comes before the
// colon.
bool startsWithLabel(const QString& line, const QString& label)
{
    const QString form = labelForm(line.trimmed());
    const QString labelText = labelForm(label);
    if (!form.startsWith(labelText))
        return false;
    return form.mid(labelText.size()).trimmed().startsWith(u':');
}

// Returns the text between the marks, without them. The pattern must stay in step with the one in
// withoutNames: a passage blanked out there escapes the name and number checks and is tested only
// as a quote.
QStringList quotedSegments(const QString& text)
{
    static const QRegularExpression quoted(
        u"[\"\u201C\u201E\u00AB\u300C]([^\\n\"\u201C\u201E\u00AB\u300C\u201D\u00BB\u300D]{1,200})[\"\u201D\u00BB\u201C\u300D]"_s);
    QStringList segments;
    for (const QRegularExpressionMatch& match : quoted.globalMatch(text))
        segments.append(match.captured(1));
    return segments;
}

// A quote has to equal a whole name after normalising: for "Acme Corp", the quote "acme corp"
// passes and "Acme" does not. Text without quotes passes.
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

// Splits at every separator, unlike writtenValues: "1,234.56" gives 1, 234 and 56.
QStringList digitRuns(const QString& text)
{
    static const QRegularExpression digits(u"[0-9]+"_s);
    QStringList runs;
    for (const QRegularExpressionMatch& match : digits.globalMatch(text))
        runs.append(match.captured());
    return runs;
}

// Words come out normalised, in order and with repeats. Apostrophes and hyphens stay inside a word
// and digits separate words: "Don’t stop 3x" gives "don't", "stop" and "x".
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
    // Quoted passages are names and may be English in any language, so they are blanked before the
    // search.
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
    // "project" is also a Dutch word, so it proves nothing in a Dutch answer. Elsewhere it is
    // tried only when none of the phrases was found.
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
    // A phrase whose words all occur in the names is not filler: with a project "Overdue books",
    // the word "overdue" is accepted. The words may come from different names.
    const bool fromNames =
        std::all_of(foundWords.begin(), foundWords.end(),
                    [&nameWords](const QString& word) { return nameWords.contains(word); });
    if (fromNames)
        return std::nullopt;
    return found;
}

// Repairs two near misses before standupProblem judges the answer; any other text is returned
// unchanged.
QString toThreeLines(const QString& answer, const Labels& labels, const QString& lang)
{
    QString text = answer;
    if (nonEmptyTrimmedLines(text).size() == 1) {
        for (const QString& label : {labels.today, labels.blockers}) {
            // Matches the blanks before a label, or an ideographic full stop, which needs no blank
            // after it. "Yesterday: A. Today: B" becomes "Yesterday: A." and "Today: B" on two
            // lines; the full stop, when matched, is put back as group 1.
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
        // A third line that is only the "no blockers" phrase, whatever its case or closing full
        // stop, gets its label. Another unlabelled third line is left for standupProblem to refuse
        // as "labels".
        if (bare(lines[2]) == bare(labels.noBlockers)) {
            return QStringList{lines[0], lines[1], standupLine(labels.blockers, labels.noBlockers, lang)}
                .join(u'\n');
        }
    }
    return text;
}

namespace {

// The checks every answer passes last: names (quoted, and name-like words
// written without quotes), values and English filler.
std::optional<QString> factProblem(const QString& text, const QStringList& names, const QString& factsText,
                                   const QString& lang)
{
    // The first failure decides the code, so an answer with both an unknown name and an unknown
    // number reports the name. The English code also carries the phrase, as in "english:overdue".
    if (!quotesAreFacts(text, names) || hasUnknownNameLike(text, factsText, names, lang))
        return u"unknown_name"_s;
    if (hasUnknownValue(text, factsText, names, lang))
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
    // Must come first, since the label test below reads lines[0] to lines[2].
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
    // A blank must follow the marker, so a line opening with "3. Tests" is a list item and one
    // opening with "3.5 hours" is not.
    static const QRegularExpression list(u"(?m)^\\s*([-*\u2022]|\\d+\\.)\\s"_s);
    if (list.match(text).hasMatch())
        return u"list"_s;
    const qsizetype sentences = sentenceCount(text, facts, lang);
    // One to seven sentences pass. Text made only of end marks, such as "...", is not empty but
    // counts 0 and is refused here.
    if (sentences < 1 || sentences > 7)
        return u"sentences:"_s + QString::number(sentences);
    return factProblem(text, names, factsText, lang);
}

} // namespace WorkSummary
