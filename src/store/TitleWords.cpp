/*
 * Breaks titles into comparable words, picks the tasks whose titles resemble a wanted one, and
 * writes hour estimates as short text. The word splitting and the title comparison are
 * independent: titleCandidates() scores whole titles through FuzzyMatch and does not use tokens().
 */
#include "store/TitleWords.h"

#include "records/FuzzyMatch.h"
#include "records/Graphemes.h"

namespace {

constexpr qsizetype shortestTitleWord = 3;
constexpr double titleMatchThreshold = 0.6;

const QSet<QString>& stopWords()
{
    static const QSet<QString> words{
        QStringLiteral("a"),   QStringLiteral("an"),   QStringLiteral("the"),  QStringLiteral("of"),
        QStringLiteral("for"), QStringLiteral("to"),   QStringLiteral("and"),  QStringLiteral("or"),
        QStringLiteral("in"),  QStringLiteral("on"),   QStringLiteral("at"),   QStringLiteral("with"),
        QStringLiteral("is"),  QStringLiteral("be"),   QStringLiteral("by"),   QStringLiteral("from"),
        QStringLiteral("as"),  QStringLiteral("that"), QStringLiteral("this"), QStringLiteral("my"),
        QStringLiteral("our"), QStringLiteral("your"),
    };
    return words;
}

// Letters, marks and digits of any script.
bool isWordCharacter(char32_t scalar)
{
    return QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar);
}

} // namespace

namespace TitleWords {

// Cuts at every character that is not a letter, mark or digit. "The end of my tax-report" gives
// "end", "tax" and "report": "the" is a filler word, "of" and "my" are too short. Repeated words
// appear once.
QSet<QString> tokens(const QString& text)
{
    QSet<QString> words;
    auto keep = [&](const QString& piece) {
        if (Graphemes::count(piece) >= shortestTitleWord && !stopWords().contains(piece))
            words.insert(piece);
    };

    QString piece;
    // Lower case comes first because the filler words are stored that way; whole code points keep
    // characters outside the basic plane in one piece.
    for (const char32_t scalar : text.toLower().toUcs4()) {
        if (isWordCharacter(scalar)) {
            piece.append(QString::fromUcs4(&scalar, 1));
        } else if (!piece.isEmpty()) {
            keep(piece);
            piece.clear();
        }
    }
    // A word at the very end has no separator after it to trigger keep().
    if (!piece.isEmpty())
        keep(piece);
    return words;
}

QList<TaskItem> titleCandidates(const QString& wantedTitle, const QList<TaskItem>& tasks)
{
    QList<TaskItem> matching;
    if (wantedTitle.isEmpty())
        return matching;
    for (const TaskItem& task : tasks) {
        if (FuzzyMatch::similarity(wantedTitle, task.title) >= titleMatchThreshold)
            matching.append(task);
    }
    return matching;
}

} // namespace TitleWords

namespace Estimate {

QString formatHours(double hours)
{
    // 0.75 gives "45m", 1.0 already gives "1.0h".
    if (hours < 1.0)
        return QString::asprintf("%.0fm", hours * 60);
    return QString::asprintf("%.1fh", hours);
}

} // namespace Estimate
