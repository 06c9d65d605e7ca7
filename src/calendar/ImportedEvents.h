#pragma once

#include <QSet>
#include <QString>

// The calendar events already logged as time, per user, kept in the user's
// preferences so that importing the same day again does not log them twice.
namespace ImportedEvents {

QSet<QString> of(const QString& userId);
void remember(const QString& userId, const QString& eventId);

} // namespace ImportedEvents
