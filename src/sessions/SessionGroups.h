#pragma once

#include "sessions/SessionLog.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What the sessions page shows of the recent sessions: the four day groups
// by the local day each session ended, the folders within a group, and
// today's figures.
namespace SessionGroups {

enum class Day { today, yesterday, earlierThisWeek, older };

struct DayGroup
{
    Day day = Day::today;
    QList<ParsedSession> sessions; // latest end first, as given
};

struct FolderGroup
{
    QString cwd;
    QList<ParsedSession> sessions;
    qint64 activeSeconds = 0;
    // Each session's whole seconds from start to end, added up.
    qint64 spanSeconds = 0;
};

struct TodayFigures
{
    qint64 activeSeconds = 0;
    qint64 sessions = 0;
    qint64 repos = 0;
    qint64 prompts = 0;
};

// The groups that hold sessions, in the order today, yesterday, earlier this
// week (the seven days before today), older; by `endedAt` in local time.
QList<DayGroup> dayGroups(const QList<ParsedSession>& sessions, const QDateTime& now);
// The folders of a group, most active first (ties by path).
QList<FolderGroup> folderGroups(const QList<ParsedSession>& sessions);
// Sessions that ended today, with all of their active time.
TodayFigures todayFigures(const QList<ParsedSession>& sessions, const QDateTime& now);
// Distinct folders among the sessions.
qint64 repoCount(const QList<ParsedSession>& sessions);

// The idle gap shown, in whole minutes: the stored seconds ÷ 60 when above 0, else 15.
qint64 idleGapMinutes();
// The path with the home folder's path at its start shown as "~".
QString homeShortened(const QString& path);
// "09:05 – 10:40" (spaced) or "09:05–10:40", local time.
QString timeRange(const QDateTime& start, const QDateTime& end, bool spaced);

} // namespace SessionGroups
