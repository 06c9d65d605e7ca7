#include "timer/MenuBarFigures.h"

#include "pricing/ProjectMoney.h"
#include "records/IsoDate.h"
#include "store/AppStore.h"

#include <QSet>

#include <algorithm>

namespace MenuBarFigures {

QList<TimeEntry> allEntries(const AppStore& store)
{
    QList<TimeEntry> merged;
    QSet<QString> seen;
    const auto take = [&](const TimeEntry& entry) {
        if (!seen.contains(entry.id)) {
            seen.insert(entry.id);
            merged.append(entry);
        }
    };
    for (const QList<TimeEntry>& list : store.entries().entriesByTask()) {
        for (const TimeEntry& entry : list)
            take(entry);
    }
    for (const TimeEntry& entry : store.entries().recentEntries())
        take(entry);
    return merged;
}

qint64 sumSeconds(const QList<TimeEntry>& entries, const QDateTime& since)
{
    qint64 total = 0;
    for (const TimeEntry& entry : entries) {
        const std::optional<QDateTime> ended = isoDate(entry.ended_at);
        if (ended && *ended >= since)
            total += entry.duration_seconds;
    }
    return total;
}

double sumEarnings(const AppStore& store, const QList<TimeEntry>& entries, const QDateTime& since)
{
    return Earnings::earnedInWindow(entries, store.account().projects(), store.tasks().tasksByProject(),
                                    since, defaultRate(store));
}

QDateTime startOfToday(const QDateTime& now)
{
    return now.toLocalTime().date().startOfDay();
}

QDateTime startOfWeek(const QDateTime& now)
{
    return now.toLocalTime().date().addDays(-7).startOfDay();
}

qint64 msecsToNextDay(const QDateTime& now)
{
    return std::max<qint64>(1, now.msecsTo(now.toLocalTime().date().addDays(1).startOfDay()));
}

QString currency(const AppStore& store)
{
    const std::optional<Profile>& profile = store.profile();
    if (profile && profile->currency)
        return *profile->currency;
    return QStringLiteral("EUR");
}

double defaultRate(const AppStore& store)
{
    const std::optional<Profile>& profile = store.profile();
    return profile && profile->default_hourly_rate ? *profile->default_hourly_rate : 0;
}

} // namespace MenuBarFigures
