/*
 * Turns the store's texts and names into material for matching: words of a text, tasks whose
 * titles resemble a wanted one, short duration texts, and name hints for meeting transcription.
 * The helpers in the unnamed namespace settle what counts as a word, how long a word is and which
 * items are newest. The static methods work only on their arguments; the const overload of the
 * hints method reads the store's lists and hands them to the static one.
 */
#include "meetings/MeetingTranscriber.h"
#include "records/FuzzyMatch.h"
#include "records/IsoDate.h"
#include "store/AppStore.h"

#include <QTextBoundaryFinder>

#include <limits>

namespace {

constexpr qsizetype nameHintLimit = 100;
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

qsizetype characterCount(const QString& text)
{
    // The finder starts at position 0, so each boundary it reaches closes one grapheme. A letter
    // followed by a combining accent therefore counts once, and empty text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// The items newest `updated_at` first; items without a readable time come
// last, and ties keep their given order.
template <typename Item>
QList<Item> newestFirst(QList<Item> items)
{
    auto moment = [](const Item& item) {
        const std::optional<QDateTime> time = isoDate(item.updated_at);
        // The smallest value puts items without a readable time last in the descending sort below.
        return time ? time->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return moment(a) > moment(b); });
    return items;
}

} // namespace

// Any character that is no letter, mark or digit ends a word. "Fix the API-v2" gives "fix" and
// "api": "the" is a stop word and "v2" has fewer than three characters.
QSet<QString> AppStore::tokens(const QString& text)
{
    QSet<QString> words;
    auto keep = [&](const QString& piece) {
        if (characterCount(piece) >= shortestTitleWord && !stopWords().contains(piece))
            words.insert(piece);
    };

    QString piece;
    // Lower case comes first because the stop words are stored that way. UCS-4 keeps a character
    // outside the basic plane whole, where single QChars would be surrogate halves.
    for (const char32_t scalar : text.toLower().toUcs4()) {
        if (isWordCharacter(scalar)) {
            piece.append(QString::fromUcs4(&scalar, 1));
        } else if (!piece.isEmpty()) {
            keep(piece);
            piece.clear();
        }
    }
    // A text that ends in a word has no separator after it, so the last piece is still waiting
    // here.
    if (!piece.isEmpty())
        keep(piece);
    return words;
}

// Below one hour the value is shown in whole minutes: 0.5 gives "30m", while 1.5 gives "1.5h".
QString AppStore::Estimate::formatHours(double hours)
{
    if (hours < 1.0)
        return QString::asprintf("%.0fm", hours * 60);
    return QString::asprintf("%.1fh", hours);
}

// Keeps the order of the given tasks and does not rank them by similarity; a score of exactly the
// threshold still counts.
QList<TaskItem> AppStore::titleCandidates(const QString& wantedTitle, const QList<TaskItem>& tasks)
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

QStringList AppStore::transcriptionNameHints(const QList<Project>& projects, const QList<Client>& clients,
                                             const QList<TaskItem>& tasks)
{
    QStringList projectNames;
    for (const Project& project : newestFirst(projects))
        projectNames.append(project.name);

    QStringList clientNames;
    for (const Client& client : clients) {
        if (client.archived != true)
            clientNames.append(client.name);
    }

    // Completed tasks are dropped before the sort, so their titles never reach the hints.
    QList<TaskItem> open;
    std::copy_if(tasks.cbegin(), tasks.cend(), std::back_inserter(open),
                 [](const TaskItem& task) { return task.status != TaskStatus::completed; });
    QStringList taskTitles;
    for (const TaskItem& task : newestFirst(std::move(open)))
        taskTitles.append(task.title);

    return MeetingTranscriber::nameHints({projectNames, clientNames, taskTitles}, nameHintLimit);
}

QStringList AppStore::transcriptionNameHints() const
{
    // Project by project in id order, so that ties in time always come out alike.
    QStringList projectIds = tasksByProject().keys();
    projectIds.sort();
    QList<TaskItem> tasks;
    for (const QString& projectId : projectIds)
        tasks.append(tasksByProject().value(projectId));
    return transcriptionNameHints(projects(), clients(), tasks);
}
