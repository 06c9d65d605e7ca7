#include "meetings/SpeechHints.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace {

constexpr qsizetype hintLength = 100;

// The first `count` user-perceived characters of `text`.
QString leadingCharacters(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (taken < count && finder.toNextBoundary() != -1)
        ++taken;
    return taken < count ? text : text.left(finder.position());
}

QString cleanedHint(QString name)
{
    for (const QChar unwanted : {u'<', u'>', u'\r', u'\n'})
        name.replace(unwanted, u' ');
    return leadingCharacters(name.simplified(), hintLength).trimmed();
}

} // namespace

namespace SpeechHints {

QStringList nameHints(const QList<QStringList>& groups, qsizetype max)
{
    QStringList hints;
    if (max <= 0)
        return hints;
    QSet<QString> taken;
    for (const QStringList& group : groups) {
        for (const QString& name : group) {
            const QString hint = cleanedHint(name);
            if (hint.isEmpty())
                continue;
            const QString folded = hint.toLower();
            if (taken.contains(folded))
                continue;
            taken.insert(folded);
            hints.append(hint);
            if (hints.size() >= max)
                return hints;
        }
    }
    return hints;
}

} // namespace SpeechHints
