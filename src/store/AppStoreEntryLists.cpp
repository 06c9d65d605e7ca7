#include "store/AppStore.h"

namespace {

constexpr qsizetype recentEntriesLimit = 50;

bool holds(const QList<TimeEntry>& list, const QString& entryId)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const TimeEntry& e) { return e.id == entryId; });
}

// Replaces the first entry with the same id; false when there is none.
bool replaceFirst(QList<TimeEntry>& list, const TimeEntry& entry)
{
    for (TimeEntry& held : list) {
        if (held.id == entry.id) {
            held = entry;
            return true;
        }
    }
    return false;
}

} // namespace

void AppStore::appendEntryLocally(const TimeEntry& entry)
{
    // The realtime feed echoes the store's own writes, so an entry that is
    // already held is replaced where it stands and never added twice.
    entriesByTask.modify([&](QHash<QString, QList<TimeEntry>>& lists) {
        for (auto it = lists.begin(); it != lists.end(); ++it) {
            if (it.key() != entry.task_id && holds(it.value(), entry.id))
                it.value().removeIf([&](const TimeEntry& e) { return e.id == entry.id; });
        }
        QList<TimeEntry>& own = lists[entry.task_id];
        if (!replaceFirst(own, entry))
            own.prepend(entry);
    });

    QList<TimeEntry> recent = recentEntries();
    if (!replaceFirst(recent, entry)) {
        recent.prepend(entry);
        if (recent.size() > recentEntriesLimit)
            recent.removeLast();
    }
    recentEntries = std::move(recent);
}
