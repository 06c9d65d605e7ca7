#pragma once

#include "records/Team.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The names offered for the two speakers of a meeting recording.
namespace SpeakerNames {

// Every member's address once, the signed-in user's included, sorted by code point.
QStringList teamEmails(const QHash<QString, QList<TeamMember>>& membersByTeam);

// A teammate as the speaker menus offer them.
struct Teammate
{
    QString name; // filled in when picked
    QString email;
    QString label; // shown in the menu: the name, with the address beside it when two share the name

    bool operator==(const Teammate&) const = default;
};

// Every member of `teamEmails`, in its order, with a name: `ownName` for
// the signed-in user's `ownEmail` when it is not blank, else the name made
// of the address (`displayName`), else the address itself. Two members who
// would show the same name show their addresses beside it in the menu; the
// name filled in stays the name.
QList<Teammate> teammates(const QHash<QString, QList<TeamMember>>& membersByTeam, const QString& ownEmail,
                          const QString& ownName);

// A name made of an address: the part before the first "@", split at ".",
// "_" and "-", each piece with its first character in upper case, joined by
// blanks. An address of "@" signs only is returned as it is.
QString displayName(const QString& email);

} // namespace SpeakerNames
