#include "brief/SpeakerNames.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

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

QList<Teammate> teammates(const QHash<QString, QList<TeamMember>>& membersByTeam, const QString& ownEmail,
                          const QString& ownName)
{
    QList<Teammate> list;
    QHash<QString, int> uses;
    for (const QString& email : teamEmails(membersByTeam)) {
        QString name = email == ownEmail ? ownName.trimmed() : QString();
        if (name.isEmpty())
            name = displayName(email);
        if (name.isEmpty())
            name = email;
        list.append({name, email, name});
        ++uses[name];
    }
    for (Teammate& teammate : list)
        if (uses.value(teammate.name) > 1 && teammate.name != teammate.email)
            teammate.label += u" ("_s + teammate.email + u')';
    return list;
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
