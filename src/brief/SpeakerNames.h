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

// A name made of an address: the part before the first "@", split at ".",
// "_" and "-", each piece with its first character in upper case, joined by
// blanks. An address of "@" signs only is returned as it is.
QString displayName(const QString& email);

} // namespace SpeakerNames
