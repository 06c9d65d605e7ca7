/*
 * Scores two names by normalizing both and taking the larger of a containment score and a weighted
 * blend of character and word similarity. similarity() does the normalizing once, and the helpers
 * below it rely on that: they split words at blanks and compare characters without folding them
 * again. Lengths and edit distances are counted in grapheme clusters, which are views into the
 * strings they were cut from, so those strings must outlive them.
 */
#include "records/FuzzyMatch.h"

#include <QSet>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace FuzzyMatch {

namespace {

constexpr double containmentScore = 0.9;
// The two weights add up to 1, which keeps the blend between 0 and 1.
constexpr double characterWeight = 0.45;
constexpr double wordWeight = 0.55;
// An edit distance is at least the difference in length, so with a limit of one edit this window
// only spares hopeless comparisons.
constexpr qsizetype wordLengthWindow = 2;

// A text as its grapheme clusters.
using Clusters = std::vector<QStringView>;

// The views point into `text`, which must stay alive and unchanged while the result is in use.
Clusters clusters(const QString& text)
{
    Clusters result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            result.push_back(QStringView(text).mid(start, end - start));
        start = end;
    }
    return result;
}

// The fewest insertions, deletions and replacements that turn `a` into `b`, worked out with a
// single row of the distance table.
qsizetype levenshtein(const Clusters& a, const Clusters& b)
{
    if (a == b)
        return 0;
    if (a.empty())
        return qsizetype(b.size());
    if (b.empty())
        return qsizetype(a.size());
    std::vector<qsizetype> row(b.size() + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = qsizetype(j);
    for (size_t i = 0; i < a.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = qsizetype(i) + 1;
        for (size_t j = 0; j < b.size(); ++j) {
            // Saved before it is overwritten, because it is the diagonal neighbour of the next
            // column. For "ab" against "b" the row goes from 0 1 to 1 1 to 2 1, a distance of 1.
            const qsizetype above = row[j + 1];
            row[j + 1] = std::min({diagonal + (a[i] == b[j] ? 0 : 1), row[j] + 1, above + 1});
            diagonal = above;
        }
    }
    return row.back();
}

// Finds the needle as an unbroken run of clusters, also inside a word: "art" is in "party". An
// empty needle would be found everywhere, but similarity() returns before that can happen.
bool contains(const Clusters& haystack, const Clusters& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Both texts already normalized.
double characterSimilarity(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b.isEmpty() ? 1.0 : 0.0;
    if (b.isEmpty())
        return 0.0;
    const Clusters left = clusters(a);
    const Clusters right = clusters(b);
    // The distance never exceeds the longer length, so the result stays within 0 and 1: "cat" and
    // "cart" differ by 1 in 4, which gives 0.75.
    const auto longer = double(std::max(left.size(), right.size()));
    return 1.0 - double(levenshtein(left, right)) / longer;
}

// Both texts already normalized.
double wordSimilarity(const QString& a, const QString& b)
{
    const QStringList words = a.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return 0.0;
    const QStringList otherList = b.split(u' ', Qt::SkipEmptyParts);
    const QSet<QString> others(otherList.begin(), otherList.end());
    // These views point into the strings held by `others`, which must not change from here on.
    std::vector<Clusters> otherClusters;
    for (const QString& other : others)
        otherClusters.push_back(clusters(other));

    qsizetype matched = 0;
    for (const QString& word : words) {
        if (others.contains(word)) {
            ++matched;
            continue;
        }
        const Clusters wordClusters = clusters(word);
        const auto isNear = [&wordClusters](const Clusters& other) {
            const auto lengthGap = qsizetype(wordClusters.size()) - qsizetype(other.size());
            // One edit still counts as near, so "page" matches "pages".
            return std::abs(lengthGap) <= wordLengthWindow && levenshtein(wordClusters, other) < 2;
        };
        if (std::any_of(otherClusters.begin(), otherClusters.end(), isNear))
            ++matched;
    }
    // "fix login page" against "login pages" matches two of three words, about 0.67; the other way
    // round both words match, which gives 1.
    return double(matched) / double(words.size());
}

// Case folded, with combining marks of accents removed.
QString folded(const QString& text)
{
    // Decomposing splits an accented letter into its base letter and a non-spacing mark, which the
    // loop then drops.
    const QString decomposed = text.toCaseFolded().normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    // Puts together again what was split but not dropped, such as Hangul syllables.
    return result.normalized(QString::NormalizationForm_C);
}

bool isLetterMarkOrNumber(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

} // namespace

QString normalize(const QString& text)
{
    const QString source = folded(text);
    QString spaced;
    spaced.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        // A character outside the basic plane takes two code units and must be classified as a
        // whole. A lone surrogate goes to the other branch and becomes a blank.
        if (c.isHighSurrogate() && i + 1 < source.size() && source.at(i + 1).isLowSurrogate()) {
            const char32_t scalar = QChar::surrogateToUcs4(c, source.at(i + 1));
            if (isLetterMarkOrNumber(scalar))
                spaced.append(c).append(source.at(i + 1));
            else
                spaced.append(u' ');
            ++i;
        } else {
            spaced.append(isLetterMarkOrNumber(c.unicode()) ? c : QChar(u' '));
        }
    }
    // Runs of blanks collapse here: "Foo--Bar (v2)" ends as "foo bar v2".
    return spaced.split(u' ', Qt::SkipEmptyParts).join(u' ');
}

double similarity(const QString& a, const QString& b)
{
    const QString left = normalize(a);
    const QString right = normalize(b);
    // Comes before the equality test, since two names of punctuation alone would otherwise count
    // as the same.
    if (left.isEmpty() || right.isEmpty())
        return 0.0;
    if (left == right)
        return 1.0;
    const Clusters leftClusters = clusters(left);
    const Clusters rightClusters = clusters(right);
    const double containment = contains(leftClusters, rightClusters) || contains(rightClusters, leftClusters)
                                   ? containmentScore
                                   : 0.0;
    const double blend =
        characterWeight * characterSimilarity(left, right) + wordWeight * wordSimilarity(left, right);
    // The blend can beat containment: "invoice tool" and "invoise tool" give 0.45 × 11/12 + 0.55 ×
    // 1, about 0.96.
    return std::max(containment, blend);
}

} // namespace FuzzyMatch
