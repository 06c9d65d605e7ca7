#include "summaries/WorkFacts.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using WorkSummary::ownWork;
using WorkSummary::PlannedItem;
using WorkSummary::ProjectLine;
using WorkSummary::RecapFacts;
using WorkSummary::recapFacts;
using WorkSummary::StandupFacts;
using WorkSummary::standupFacts;
using WorkSummary::TaskLine;

namespace {

// One entry of the fixture: whose task, when it ended (UTC) and how long it ran.
struct Work
{
    QString taskId;
    QString endedAt;
    qint64 seconds;
};

QList<Project> fixtureProjects()
{
    Project site;
    site.id = u"p-site"_s;
    site.name = u"Website"_s;
    Project shop;
    shop.id = u"p-shop"_s;
    shop.name = u"Shop"_s;
    shop.hourly_rate = 60;
    return {site, shop};
}

QList<TaskItem> fixtureTasks()
{
    const auto task = [](const QString& id, const QString& projectId, const QString& title) {
        TaskItem item;
        item.id = id;
        item.user_id = u"me"_s;
        item.project_id = projectId;
        item.title = title;
        return item;
    };
    TaskItem checkout = task(u"t-checkout"_s, u"p-shop"_s, u"Checkout"_s);
    checkout.status = TaskStatus::completed;
    return {task(u"t-header"_s, u"p-site"_s, u"Header"_s), task(u"t-footer"_s, u"p-site"_s, u"Footer"_s),
            checkout};
}

QList<TimeEntry> entriesOf(const QList<Work>& work)
{
    QList<TimeEntry> entries;
    for (const Work& item : work) {
        TimeEntry entry;
        entry.id = u"e"_s + QString::number(entries.size());
        entry.user_id = u"me"_s;
        entry.task_id = item.taskId;
        entry.ended_at = item.endedAt;
        entry.duration_seconds = item.seconds;
        entries.append(entry);
    }
    return entries;
}

QDateTime workFactsAt(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

} // namespace

Q_DECLARE_METATYPE(Work)

class TestWorkFacts : public QObject
{
    Q_OBJECT

private slots:
    // The last workday and today's time of a fixture week in Amsterdam, whose
    // clocks move forward in the night to Sunday 29 March 2026.
    void standupFactsOfTheWeek_data()
    {
        QTest::addColumn<QList<Work>>("work");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("lastWorkday");
        QTest::addColumn<bool>("isYesterday");
        QTest::addColumn<qint64>("lastMinutes");
        QTest::addColumn<QStringList>("lastTitles");
        QTest::addColumn<qint64>("todayMinutes");

        const QString monday = u"2026-03-30T07:00:00Z"_s; // 09:00 in Amsterdam
        QTest::newRow("empty week") << QList<Work>{} << monday << u"Europe/Amsterdam"_s << QString() << false
                                    << qint64(0) << QStringList{} << qint64(0);
        QTest::newRow("weekend: Friday before Monday")
            << QList<Work>{{u"t-header"_s, u"2026-03-27T15:00:00.123456+00:00"_s, 3600}} << monday
            << u"Europe/Amsterdam"_s << u"2026-03-27"_s << false << qint64(60) << QStringList{u"Header"_s}
            << qint64(0);
        QTest::newRow("holiday gap: exactly a week back still counts")
            << QList<Work>{{u"t-header"_s, u"2026-03-22T23:30:00Z"_s, 1800}} << monday
            << u"Europe/Amsterdam"_s << u"2026-03-23"_s << false << qint64(30) << QStringList{u"Header"_s}
            << qint64(0);
        QTest::newRow("holiday gap: eight days back is too long")
            << QList<Work>{{u"t-header"_s, u"2026-03-22T12:00:00Z"_s, 1800}} << monday
            << u"Europe/Amsterdam"_s << QString() << false << qint64(0) << QStringList{} << qint64(0);
        QTest::newRow("yesterday was the short day of the clock change")
            << QList<Work>{{u"t-footer"_s, u"2026-03-29T22:30:00Z"_s, 600},  // Monday 00:30: today
                           {u"t-header"_s, u"2026-03-28T23:30:00Z"_s, 5400}} // Sunday 00:30
            << u"2026-03-29T22:45:00Z"_s << u"Europe/Amsterdam"_s << u"2026-03-29"_s << true << qint64(90)
            << QStringList{u"Header"_s} << qint64(10);
        QTest::newRow("entry crossing midnight counts on the day it ended")
            << QList<Work>{{u"t-header"_s, u"2026-03-29T22:10:00Z"_s, 2400}, // Sunday 23:30 to Monday 00:10
                           {u"t-footer"_s, u"2026-03-28T10:00:00Z"_s, 1200}}
            << monday << u"Europe/Amsterdam"_s << u"2026-03-28"_s << false << qint64(20)
            << QStringList{u"Footer"_s} << qint64(40);
        QTest::newRow("two projects, most time first")
            << QList<Work>{{u"t-header"_s, u"2026-03-29T09:00:00Z"_s, 1800},
                           {u"t-checkout"_s, u"2026-03-29T11:00:00Z"_s, 3600},
                           {u"t-header"_s, u"2026-03-29T13:00:00Z"_s, 900}}
            << monday << u"Europe/Amsterdam"_s << u"2026-03-29"_s << true << qint64(105)
            << QStringList{u"Checkout"_s, u"Header"_s} << qint64(0);
        // The same moments seen from New York: Saturday 00:30 in Amsterdam is
        // still Friday evening there.
        QTest::newRow("time-zone change moves the day of an entry")
            << QList<Work>{{u"t-header"_s, u"2026-03-27T23:30:00Z"_s, 3600}} << monday
            << u"America/New_York"_s << u"2026-03-27"_s << false << qint64(60) << QStringList{u"Header"_s}
            << qint64(0);
        QTest::newRow("time-zone change: the same entry in Amsterdam")
            << QList<Work>{{u"t-header"_s, u"2026-03-27T23:30:00Z"_s, 3600}} << monday
            << u"Europe/Amsterdam"_s << u"2026-03-28"_s << false << qint64(60) << QStringList{u"Header"_s}
            << qint64(0);
        QTest::newRow("29 seconds make no workday, today never does")
            << QList<Work>{{u"t-header"_s, u"2026-03-29T09:00:00Z"_s, 29},
                           {u"t-footer"_s, u"2026-03-30T06:00:00Z"_s, 600}}
            << monday << u"Europe/Amsterdam"_s << QString() << false << qint64(0) << QStringList{}
            << qint64(10);
    }

    void standupFactsOfTheWeek()
    {
        QFETCH(QList<Work>, work);
        QFETCH(QString, now);
        QFETCH(QString, zone);
        QFETCH(QString, lastWorkday);
        QFETCH(bool, isYesterday);
        QFETCH(qint64, lastMinutes);
        QFETCH(QStringList, lastTitles);
        QFETCH(qint64, todayMinutes);

        const StandupFacts facts = standupFacts(entriesOf(work), fixtureTasks(), fixtureProjects(),
                                                workFactsAt(now), QTimeZone(zone.toLatin1()));
        QCOMPARE(facts.lastWorkday.has_value(), !lastWorkday.isEmpty());
        if (facts.lastWorkday) {
            QCOMPARE(facts.lastWorkday->date, lastWorkday);
            QCOMPARE(facts.lastWorkday->isYesterday, isYesterday);
            QCOMPARE(facts.lastWorkday->totalMinutes, lastMinutes);
            QStringList titles;
            for (const TaskLine& line : facts.lastWorkday->tasks)
                titles.append(line.title);
            QCOMPARE(titles, lastTitles);
        }
        QCOMPARE(facts.todayMinutes, todayMinutes);
    }

    void plannedAndRunningTasks()
    {
        QList<TaskItem> tasks = fixtureTasks();
        tasks[0].due_date = u"2026-03-30"_s;           // due today
        tasks[1].due_date = u"2026-03-27T00:00:00Z"_s; // overdue
        TaskItem urgent;
        urgent.id = u"t-urgent"_s;
        urgent.title = u"Urgent"_s;
        urgent.priority = TaskPriority::high;
        urgent.status = TaskStatus::inProgress;
        urgent.started_at = u"2026-03-30T06:58:30.5Z"_s;
        tasks.append(urgent);

        const StandupFacts facts =
            standupFacts({}, tasks, fixtureProjects(), workFactsAt(u"2026-03-30T07:00:00Z"_s),
                         QTimeZone("Europe/Amsterdam"));
        const QList<PlannedItem> expected = {
            {u"Footer"_s, u"Website"_s, u"2026-03-27"_s, true, false},
            {u"Header"_s, u"Website"_s, u"2026-03-30"_s, false, false},
            {u"Urgent"_s, QString(), std::nullopt, false, true},
        };
        QCOMPARE(facts.planned, expected);
        QCOMPARE(facts.running, (TaskLine{u"Urgent"_s, QString(), 1}));
        QCOMPARE(facts.names(), (QStringList{u"Urgent"_s, u"Footer"_s, u"Website"_s, u"Header"_s,
                                             u"Website"_s, u"Urgent"_s}));
    }

    void recapFactsOfTwoProjects()
    {
        const QList<Work> work = {
            {u"t-header"_s, u"2026-03-24T10:00:00.250Z"_s, 3600}, // Website, 1 h
            {u"t-checkout"_s, u"2026-03-25T10:00:00Z"_s, 7200},   // Shop, 2 h, completed
            {u"t-checkout"_s, u"2026-03-29T10:00:00Z"_s, 3600},   // Shop, 1 h
            {u"t-footer"_s, u"2026-03-20T10:00:00Z"_s, 5400},     // the week before
            {u"t-footer"_s, u"2026-03-30T08:00:00Z"_s, 5400},     // after now: nowhere
        };
        QList<TaskItem> tasks = fixtureTasks();
        tasks[1].due_date = u"2026-03-01"_s;
        const RecapFacts facts =
            recapFacts(entriesOf(work), tasks, fixtureProjects(), 50, u"EUR"_s,
                       workFactsAt(u"2026-03-30T07:00:00Z"_s), QTimeZone("Europe/Amsterdam"));
        QCOMPARE(facts.from, u"2026-03-23"_s);
        QCOMPARE(facts.to, u"2026-03-30"_s);
        QCOMPARE(facts.totalMinutes, 240);
        QCOMPARE(facts.previousTotalMinutes, 90);
        QCOMPARE(facts.daysWorked, 3);
        const QList<ProjectLine> projects = {{u"Shop"_s, 180, 180.0, 75}, {u"Website"_s, 60, 0.0, 25}};
        QCOMPARE(facts.projects, projects);
        QCOMPARE(facts.earningsTotal, 180.0);
        QCOMPARE(facts.completedTasks, QStringList{u"Checkout"_s});
        QCOMPARE(facts.overdueOpenTasks, 1);
    }

    void ownWorkKeepsTheUsersEntriesAndTasks()
    {
        QList<TimeEntry> entries = entriesOf({{u"t-header"_s, u"2026-03-29T09:00:00Z"_s, 60},
                                              {u"t-checkout"_s, u"2026-03-29T09:00:00Z"_s, 60}});
        entries[0].user_id = u"someone"_s;
        entries[0].logged_by_user_id = u"me"_s;
        entries[1].logged_by_user_id = u"someone"_s;
        QList<TaskItem> tasks = fixtureTasks();
        tasks[1].user_id = u"someone"_s;
        const auto [ownEntries, ownTasks] = ownWork(entries, tasks, u"me"_s);
        QCOMPARE(ownEntries.size(), 1);
        QCOMPARE(ownEntries[0].id, entries[0].id);
        QCOMPARE(ownTasks.size(), 1);
        QCOMPARE(ownTasks[0].id, u"t-header"_s);
    }

    // The stand-up and the recap count what the user did: a hand-over makes
    // the user answer for other people's entries, which stay theirs.
    void ownWorkGoesByWhoDidIt_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<std::optional<QString>>("loggedBy");
        QTest::addColumn<std::optional<QString>>("loggedByEmail");
        QTest::addColumn<bool>("own");
        const std::optional<QString> none;
        QTest::newRow("logged by the user")
            << u"me"_s << std::optional(u"me"_s) << std::optional(u"me@x.nl"_s) << true;
        QTest::newRow("a member's, handed over to the user")
            << u"me"_s << std::optional(u"ed"_s) << std::optional(u"ed@x.nl"_s) << false;
        QTest::newRow("an account that is gone, handed over to the user")
            << u"me"_s << none << std::optional(u"gone@x.nl"_s) << false;
        QTest::newRow("written without a logger") << u"me"_s << none << none << true;
    }

    void ownWorkGoesByWhoDidIt()
    {
        QFETCH(QString, user);
        QFETCH(std::optional<QString>, loggedBy);
        QFETCH(std::optional<QString>, loggedByEmail);
        QFETCH(bool, own);
        QList<TimeEntry> entries = entriesOf({{u"t-header"_s, u"2026-03-29T09:00:00Z"_s, 3600}});
        entries[0].user_id = user;
        entries[0].logged_by_user_id = loggedBy;
        entries[0].logged_by_email = loggedByEmail;
        const auto [ownEntries, ownTasks] = ownWork(entries, {}, u"me"_s);
        QCOMPARE(ownEntries.size(), own ? 1 : 0);
    }

    // A timer a teammate runs on the user's task is not the user's running work.
    void runningIsTheUsersOwnTimer()
    {
        QList<TaskItem> tasks = fixtureTasks();
        tasks[0].status = TaskStatus::inProgress;
        tasks[0].started_at = u"2026-03-30T08:00:00Z"_s;
        tasks[0].user_id = u"me"_s;
        tasks[0].started_by = u"ed"_s;
        const auto [ownEntries, ownTasks] = ownWork({}, tasks, u"me"_s);
        const QDateTime now(QDate(2026, 3, 30), QTime(9, 0), Qt::UTC);
        QVERIFY(!WorkSummary::standupFacts(ownEntries, ownTasks, {}, now, QTimeZone::utc()).running);
        tasks[0].started_by = u"me"_s;
        const auto [mine, myTasks] = ownWork({}, tasks, u"me"_s);
        QCOMPARE(WorkSummary::standupFacts(mine, myTasks, {}, now, QTimeZone::utc()).running.value().minutes,
                 60);
    }
};

VORNELO_TEST_GUILESS_MAIN(TestWorkFacts)
#include "tst_workfacts.moc"
