/*
 * Keeps each user's imported event ids as one string list in the settings, oldest first. of()
 * returns them as a set, while remember() rewrites the list with the new id at its end.
 */
#include "calendar/ImportedEvents.h"

#include "records/UserDefaults.h"

#include <QSettings>
#include <QStringList>

namespace {

// The most recent ids kept per user: years of daily meetings.
constexpr qsizetype keptIds = 5000;

QString keyOf(const QString& userId)
{
    return QStringLiteral("calendarImported/") + userId;
}

} // namespace

namespace ImportedEvents {

QSet<QString> of(const QString& userId)
{
    const QStringList ids = UserDefaults::open().value(keyOf(userId)).toStringList();
    return QSet<QString>(ids.cbegin(), ids.cend());
}

void remember(const QString& userId, const QString& eventId)
{
    QSettings settings = UserDefaults::open();
    QStringList ids = settings.value(keyOf(userId)).toStringList();
    if (ids.contains(eventId))
        return;
    ids.append(eventId);
    // Trims from the front, so the oldest go: 5001 ids lose the first.
    if (ids.size() > keptIds)
        ids = ids.mid(ids.size() - keptIds);
    settings.setValue(keyOf(userId), ids);
}

} // namespace ImportedEvents
