/*
 * Sorts an already parsed session list into day groups, folder groups and totals, keeping nothing
 * between calls. dayGroups and todayFigures take midnight from the same helper, so for the same
 * list and `now` the today group and today's figures cover the same sessions. A caller can pass
 * one day group's sessions on to folderGroups. The last functions prepare the idle gap, paths and
 * times for display.
 */
#include "sessions/SessionGroups.h"

#include "sessions/TrackingSettings.h"

#include <QDir>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace SessionGroups {

namespace {

QDateTime startOfDay(const QDateTime& now, int daysBack)
{
    // Steps back by calendar days, not by 24 hours, so the result is a local midnight even across
    // a clock change.
    return QDateTime(now.toLocalTime().date().addDays(-daysBack), QTime(0, 0));
}

} // namespace

QList<DayGroup> dayGroups(const QList<ParsedSession>& sessions, const QDateTime& now)
{
    const QDateTime today = startOfDay(now, 0);
    const QDateTime yesterday = startOfDay(now, 1);
    const QDateTime week = startOfDay(now, 7);
    QList<DayGroup> groups{
        {Day::today, {}}, {Day::yesterday, {}}, {Day::earlierThisWeek, {}}, {Day::older, {}}};
    for (const ParsedSession& session : sessions) {
        // The slot is the position in `groups`, tested from the latest boundary back. With `now`
        // on the 15th, an end on the 14th gives 1, on the 8th gives 2, on the 7th gives 3.
        const int slot = session.endedAt >= today       ? 0
                         : session.endedAt >= yesterday ? 1
                         : session.endedAt >= week      ? 2
                                                        : 3;
        groups[slot].sessions.append(session);
    }
    // Empty groups go only after the filling, since the slots rely on all four being in place.
    groups.removeIf([](const DayGroup& group) { return group.sessions.isEmpty(); });
    return groups;
}

QList<FolderGroup> folderGroups(const QList<ParsedSession>& sessions)
{
    QList<FolderGroup> folders;
    for (const ParsedSession& session : sessions) {
        auto folder = std::find_if(folders.begin(), folders.end(),
                                   [&session](const FolderGroup& group) { return group.cwd == session.cwd; });
        if (folder == folders.end())
            folder = folders.insert(folders.end(), FolderGroup{session.cwd, {}, 0, 0});
        folder->sessions.append(session);
        folder->activeSeconds += session.activeSeconds;
        // Fractions are dropped per session, before adding: two sessions of 1.9 s give 2, not 3.
        folder->spanSeconds += session.startedAt.msecsTo(session.endedAt) / 1000;
    }
    std::stable_sort(folders.begin(), folders.end(), [](const FolderGroup& a, const FolderGroup& b) {
        return a.activeSeconds != b.activeSeconds ? a.activeSeconds > b.activeSeconds : a.cwd < b.cwd;
    });
    return folders;
}

TodayFigures todayFigures(const QList<ParsedSession>& sessions, const QDateTime& now)
{
    const QDateTime today = startOfDay(now, 0);
    TodayFigures figures;
    QList<ParsedSession> ofToday;
    for (const ParsedSession& session : sessions) {
        // The end alone decides: a session from 23:00 to 00:10 counts today with its whole active
        // time.
        if (session.endedAt < today)
            continue;
        ofToday.append(session);
        figures.activeSeconds += session.activeSeconds;
        figures.sessions += 1;
        figures.prompts += session.promptCount;
    }
    figures.repos = repoCount(ofToday);
    return figures;
}

qint64 repoCount(const QList<ParsedSession>& sessions)
{
    QSet<QString> folders;
    for (const ParsedSession& session : sessions)
        folders.insert(session.cwd);
    return folders.size();
}

qint64 idleGapMinutes()
{
    const std::optional<qint64> stored = TrackingSettings::storedIdleGap();
    // Division drops the rest, so 100 stored seconds show as 1.
    return stored && *stored > 0 ? *stored / 60 : 15;
}

QString homeShortened(const QString& path)
{
    const QString home = QDir::homePath();
    return path.startsWith(home) ? u'~' + path.mid(home.size()) : path;
}

QString timeRange(const QDateTime& start, const QDateTime& end, bool spaced)
{
    const QString format = u"HH:mm"_s;
    return start.toLocalTime().toString(format) + (spaced ? u" \u2013 "_s : u"\u2013"_s) +
           end.toLocalTime().toString(format);
}

} // namespace SessionGroups
