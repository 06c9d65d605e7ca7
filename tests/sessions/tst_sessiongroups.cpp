/*
 * Checks the grouping functions on sessions built in memory, without log files or a server. The
 * current moment is passed in as an argument, so the day groups and today's figures do not depend
 * on when the test runs. Times are local, because the groups follow local days. Only the idle gap
 * case touches stored state: it writes the setting and reads it back through two functions.
 */
#include "sessions/SessionGroups.h"
#include "sessions/TrackingSettings.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The active seconds are given apart from start and end, so a test can let the two disagree.
ParsedSession ended(const QString& id, const QString& cwd, const QDateTime& start, const QDateTime& end,
                    qint64 activeSeconds)
{
    ParsedSession session;
    session.sessionId = id;
    session.cwd = cwd;
    session.startedAt = start;
    session.endedAt = end;
    session.activeSeconds = activeSeconds;
    session.promptCount = 2;
    return session;
}

QDateTime sessionGroupsLocal(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

} // namespace

// What the sessions page shows of the recent sessions: day groups by the
// local day a session ended, folders by activity, today's figures.
class SessionGroupsTest : public QObject
{
    Q_OBJECT

private slots:
    // With now at 15:00 on the 10th, the week reaches back seven days to 00:00 on the 3rd,
    // inclusive; a session that ended one second earlier, at 23:59:59 on the 2nd, is older.
    void dayGroupsFollowTheEnd()
    {
        const QDateTime now = sessionGroupsLocal(10, 15);
        const QList<ParsedSession> sessions{
            ended(u"midnight"_s, u"/a"_s, sessionGroupsLocal(9, 23, 50), sessionGroupsLocal(10, 0, 10), 1200),
            ended(u"yesterday"_s, u"/a"_s, sessionGroupsLocal(9, 9), sessionGroupsLocal(9, 10), 600),
            ended(u"weekStart"_s, u"/b"_s, sessionGroupsLocal(3, 0), sessionGroupsLocal(3, 0), 0),
            ended(u"justBefore"_s, u"/b"_s, sessionGroupsLocal(2, 23, 59), sessionGroupsLocal(2, 23, 59, 59),
                  0),
        };
        const QList<SessionGroups::DayGroup> groups = SessionGroups::dayGroups(sessions, now);
        QCOMPARE(groups.size(), 4);
        QCOMPARE(groups[0].day, SessionGroups::Day::today);
        QCOMPARE(groups[0].sessions[0].sessionId, u"midnight"_s);
        QCOMPARE(groups[1].sessions[0].sessionId, u"yesterday"_s);
        QCOMPARE(groups[2].day, SessionGroups::Day::earlierThisWeek);
        QCOMPARE(groups[2].sessions[0].sessionId, u"weekStart"_s);
        QCOMPARE(groups[3].day, SessionGroups::Day::older);
        QCOMPARE(groups[3].sessions[0].sessionId, u"justBefore"_s);

        const SessionGroups::TodayFigures today = SessionGroups::todayFigures(sessions, now);
        // The session from 23:50 to 00:10 counts with all its 1200 seconds, though half of them
        // lie before midnight.
        QCOMPARE(today.activeSeconds, 1200);
        QCOMPARE(today.sessions, 1);
        QCOMPARE(today.repos, 1);
        // A day without sessions gives no group, so yesterday's session alone makes a single one.
        QVERIFY(SessionGroups::dayGroups({sessions[1]}, now).size() == 1);
    }

    // Folders by active time, most first; spans cut to whole seconds per session.
    void foldersByActivity()
    {
        const QDateTime at = sessionGroupsLocal(10, 9);
        // The less active folder comes first in the input, so the expected order can only come
        // from sorting: 900 + 900 against 600 + 0.
        const QList<SessionGroups::FolderGroup> folders = SessionGroups::folderGroups({
            ended(u"1"_s, u"/small"_s, at, at.addMSecs(59900), 600),
            ended(u"2"_s, u"/big"_s, at, at.addSecs(60), 900),
            ended(u"3"_s, u"/big"_s, at, at.addSecs(60), 900),
            ended(u"4"_s, u"/small"_s, at, at.addMSecs(59900), 0),
        });
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders[0].cwd, u"/big"_s);
        QCOMPARE(folders[0].activeSeconds, 1800);
        QCOMPARE(folders[1].sessions.size(), 2);
        // Each span of 59.9 seconds is cut to 59 before adding, 59 + 59 = 118; cutting only the
        // sum of 119.8 would give 119.
        QCOMPARE(folders[1].spanSeconds, 118);
    }

    void idleGapAndPaths()
    {
        // Stored seconds and the minutes shown: 90 is cut to 1 and 30 to 0, as any positive value
        // is used as it stands, while 0 and -5 fall back to 900 seconds, shown as 15.
        const QList<std::pair<std::optional<qint64>, qint64>> cases{
            {90, 1}, {30, 0}, {0, 15}, {-5, 15}, {1800, 30}};
        for (const auto& [stored, minutes] : cases) {
            TrackingSettings::setIdleGap(*stored);
            QCOMPARE(SessionGroups::idleGapMinutes(), minutes);
            QCOMPARE(TrackingSettings::effectiveIdleGap(), *stored > 0 ? *stored : 900);
        }
        QCOMPARE(SessionGroups::homeShortened(QDir::homePath() + u"/dev/shop"_s), u"~/dev/shop"_s);
        // The home folder itself has nothing after it and becomes a bare tilde; a path outside it
        // stays whole.
        QCOMPARE(SessionGroups::homeShortened(QDir::homePath()), u"~"_s);
        QCOMPARE(SessionGroups::homeShortened(u"/srv/shop"_s), u"/srv/shop"_s);
        // The last argument decides whether blanks stand around the dash.
        QCOMPARE(
            SessionGroups::timeRange(sessionGroupsLocal(10, 9, 5), sessionGroupsLocal(10, 10, 40), false),
            u"09:05\u201310:40"_s);
        QCOMPARE(SessionGroups::timeRange(sessionGroupsLocal(10, 9, 5), sessionGroupsLocal(10, 10, 40), true),
                 u"09:05 \u2013 10:40"_s);
    }
};

VORNELO_TEST_GUILESS_MAIN(SessionGroupsTest)
#include "tst_sessiongroups.moc"
