#include "brief/SpeakerNames.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace SpeakerNames {

QStringList teamEmails(const QHash<QString, QList<TeamMember>>& membersByTeam)
{
    QSet<QString> seen;
    QStringList emails;
    for (const QList<TeamMember>& members : membersByTeam) {
        for (const TeamMember& member : members) {
            if (!seen.contains(member.email)) {
                seen.insert(member.email);
                emails.append(member.email);
            }
        }
    }
    std::sort(emails.begin(), emails.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseSensitive) < 0; });
    return emails;
}

QString displayName(const QString& email)
{
    const QStringList parts = email.split(u'@', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return email;
    static const QRegularExpression separators(QStringLiteral("[._-]"));
    QStringList words = parts.first().split(separators, Qt::SkipEmptyParts);
    for (QString& word : words) {
        const QString first = word.left(1).toUpper();
        word.replace(0, 1, first);
    }
    return words.join(u' ');
}

} // namespace SpeakerNames
