/*
 * Checks the calculations behind the team dashboard, the project charts and the heatmap by running
 * them on plain lists and comparing the results with totals worked out by hand. teamWorld() builds
 * one small world of projects, tasks, entries and members, and the tests that use it get a fresh
 * copy they may change. The expected numbers of several tests rest on the same entries e1 to e10,
 * so a changed time or duration there has to be followed through all of them. The test of earned
 * money works differently: it keeps a running count in EarnedByTask and compares it with a whole
 * recount by Earnings::projectTotal() after a change.
 */
#include "pricing/ProjectMoney.h"
#include "support/TestMain.h"
#include "support/TestZones.h"
#include "teams/EarnedByTask.h"
#include "teams/HeatmapDays.h"
#include "teams/ProjectHours.h"
#include "teams/TeamActivityFigures.h"
#include "teams/TeamRoster.h"

#include <QTest>

#include <string>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Monday 14 December 2026, 15:00 in Amsterdam (14:00 UTC).
using TestZones::amsterdam;
// Passed in place of the clock, so the same entries stay "today" or "this week" whenever the tests
// run. The zone matters too: it makes the day begin at 23:00 UTC.
const ActivityMoment moment{QDateTime(QDate(2026, 12, 14), QTime(14, 0), Qt::UTC), amsterdam};

Project project(const QString& id, const QString& name, std::optional<QString> team)
{
    Project row;
    row.id = id;
    row.name = name;
    row.team_id = std::move(team);
    return row;
}

// started_at and started_by stay unset, so a task in progress counts as running for its owner;
// runningTaskIsItsRunners() sets them.
TaskItem task(const QString& id, const QString& projectId, const QString& owner,
              TaskStatus status = TaskStatus::notStarted, qint64 spent = 0)
{
    TaskItem row;
    row.id = id;
    row.project_id = projectId;
    row.user_id = owner;
    row.title = u"Task "_s + id;
    row.status = status;
    row.time_spent_seconds = spent;
    return row;
}

// The project is copied from the task, so the two ids cannot disagree. The end time stays text,
// which lets a row carry one that cannot be read, as e8 does. logged_by_user_id is left unset.
TimeEntry entry(const QString& id, const TaskItem& onTask, const QString& user, const QString& endedAt,
                qint64 seconds, std::optional<QString> email = std::nullopt)
{
    TimeEntry row;
    row.id = id;
    row.task_id = onTask.id;
    row.project_id = onTask.project_id;
    row.user_id = user;
    row.ended_at = endedAt;
    row.duration_seconds = seconds;
    row.logged_by_email = std::move(email);
    return row;
}

// A pending invitation is a row without accepted_at. Such a member has a line in the team's
// figures but has not joined the team.
TeamMember member(const QString& user, const QString& email, TeamRole role, bool accepted = true)
{
    TeamMember row;
    row.team_id = u"team"_s;
    row.user_id = user;
    row.email = email;
    row.role = role;
    if (accepted)
        row.accepted_at = u"2026-12-01T10:00:00Z"_s;
    return row;
}

// A team of three (one only invited) with two projects, a personal project
// of Ann's and time written the way the server writes it (microseconds).
ActivityLists teamWorld()
{
    ActivityLists lists;
    lists.projects = {project(u"site"_s, u"Site"_s, u"team"_s), project(u"own"_s, u"Own"_s, std::nullopt),
                      project(u"app"_s, u"App"_s, u"team"_s)};
    const TaskItem design = task(u"design"_s, u"site"_s, u"ann"_s, TaskStatus::inProgress);
    const TaskItem build = task(u"build"_s, u"site"_s, u"bob"_s, TaskStatus::inProgress);
    const TaskItem api = task(u"api"_s, u"app"_s, u"bob"_s, TaskStatus::inProgress);
    const TaskItem mine = task(u"mine"_s, u"own"_s, u"ann"_s, TaskStatus::inProgress);
    // The tasks keep a time_spent_seconds of 0, so figures taken from the entries cannot be
    // confused with figures taken from the tasks; dailyHours() sets the field where it needs it.
    lists.tasksByProject = {{u"site"_s, {design, build}}, {u"app"_s, {api}}, {u"own"_s, {mine}}};
    // The end times come in several forms: microseconds with an offset, whole seconds with a Z,
    // half a second, and an offset of +01:00. A parser that knew only one of them would lose
    // seconds from the totals below.
    lists.entriesByTask = {
        // Today in Amsterdam began at 2026-12-13T23:00:00Z.
        {u"design"_s,
         {entry(u"e1"_s, design, u"ann"_s, u"2026-12-14T09:15:42.123456+00:00"_s, 3600, u"ann@x.nl"_s),
          entry(u"e2"_s, design, u"ann"_s, u"2026-12-13T23:00:00Z"_s, 600),    // the first moment of today
          entry(u"e3"_s, design, u"ann"_s, u"2026-12-13T22:59:59Z"_s, 1200)}}, // yesterday
        {u"build"_s,
         {entry(u"e4"_s, build, u"bob"_s, u"2026-12-10T08:00:00.5Z"_s, 7200, u"ann@x.nl"_s), // Ann's
          entry(u"e5"_s, build, u"eve"_s, u"2026-12-14T10:00:00+01:00"_s, 300),              // not a member
          entry(u"e6"_s, build, u"bob"_s, u"2026-12-07T13:59:59Z"_s, 900), // before the week
          entry(u"e7"_s, build, u"bob"_s, u"2026-12-07T14:00:00Z"_s, 60),  // the week's start
          entry(u"e8"_s, build, u"bob"_s, u"not a time"_s, 5000)}},
        {u"api"_s, {entry(u"e9"_s, api, u"bob"_s, u"2026-12-15T08:00:00Z"_s, 120)}},    // later than now
        {u"mine"_s, {entry(u"e10"_s, mine, u"ann"_s, u"2026-12-14T09:00:00Z"_s, 999)}}, // not a team project
    };
    // Listed as Bob, Ann, Cy, so figures that merely kept this order would fail the check for Cy,
    // Ann, Bob.
    lists.membersByTeam = {
        {u"team"_s,
         {member(u"bob"_s, u"bob@x.nl"_s, TeamRole::editor), member(u"ann"_s, u"ann@x.nl"_s, TeamRole::owner),
          member(u"cy"_s, u"Cy@x.nl"_s, TeamRole::viewer, false)}}};
    return lists;
}

} // namespace

// What a case of the chart's earned money does to the project's list.
enum class ListChange {
    time,
    completed,
    reopened,
    rate,
    ownPrice,
    newId,
    repeatedId,
    defaultRate,
    removed,
    outside
};

// The figures of the team screens and the project charts against totals
// worked out by hand.
class TeamFiguresTest : public QObject
{
    Q_OBJECT

private slots:
    void dashboardFigures()
    {
        // e6 ended one second before the week began, e8 has no readable time and e10 belongs to a
        // personal project, so none of them counts. e9 counts as today although it ends later than
        // the moment.
        const TeamActivity::Figures figures = TeamActivity::figures(teamWorld(), u"team"_s, moment);
        // Today: e1 3600 + e2 600 + e5 300 + e9 120. The week adds e3 1200, e4 7200 and e7 60.
        QCOMPARE(figures.summary, (TeamActivity::Summary{3, 3, 2, 4620, 13080}));

        QCOMPARE(figures.members.size(), 3);
        QCOMPARE(figures.members.at(0).member.email, u"Cy@x.nl"_s); // capitals first
        QCOMPARE(figures.members.at(1).member.email, u"ann@x.nl"_s);
        QCOMPARE(figures.members.at(2).member.email, u"bob@x.nl"_s);
        // Ann: e1, e2 and e3 by user; e4 by the address of the account that
        // logged it, though Bob answers for the row: an hour counts for one person.
        QCOMPARE(figures.members.at(1).todaySeconds, 4200);
        QCOMPARE(figures.members.at(1).weekSeconds, 12600);
        QCOMPARE(figures.members.at(1).running->id, u"design"_s);
        // Bob: e7, e9.
        QCOMPARE(figures.members.at(2).todaySeconds, 120);
        QCOMPARE(figures.members.at(2).weekSeconds, 180);
        // Bob has two tasks in progress, build and api, and the test leaves open which of them is
        // shown.
        QVERIFY(figures.members.at(2).running.has_value());
        // The three lines add up to 12780 seconds for the week, 300 less than the summary: e5 is
        // Eve's, and she has no line.
        QCOMPARE(figures.members.at(0).weekSeconds, 0);
        QVERIFY(!figures.members.at(0).running);

        QCOMPARE(figures.projects.size(), 2);
        QCOMPARE(figures.projects.at(0).project.name, u"Site"_s);
        QCOMPARE(figures.projects.at(0).taskCount, 2);
        QCOMPARE(figures.projects.at(1).taskCount, 1);
    }

    // Each hour counts for the member who did the work, never for the user
    // who answers for its row after a hand-over; a timer for its runner.
    void figuresGoByWhoDidTheWork_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<std::optional<QString>>("loggedBy");
        QTest::addColumn<std::optional<QString>>("loggedByEmail");
        QTest::addColumn<QString>("counted"); // the member's address, or empty for none
        const std::optional<QString> none;
        QTest::newRow("the member's own")
            << u"bob"_s << std::optional(u"bob"_s) << std::optional(u"bob@x.nl"_s) << u"bob@x.nl"_s;
        QTest::newRow("a member's, handed over to the owner")
            << u"ann"_s << std::optional(u"bob"_s) << std::optional(u"bob@x.nl"_s) << u"bob@x.nl"_s;
        // The logger's address belongs to no member, so no line may show the hour, not even that
        // of Ann, who answers for the row. The summary still counts it.
        QTest::newRow("a former member's, handed over to the owner")
            << u"ann"_s << none << std::optional(u"gone@x.nl"_s) << QString();
        // With neither an id nor an address of a logger, the row's user is taken.
        QTest::newRow("without a logger") << u"ann"_s << none << none << u"ann@x.nl"_s;
    }

    void figuresGoByWhoDidTheWork()
    {
        QFETCH(QString, user);
        QFETCH(std::optional<QString>, loggedBy);
        QFETCH(std::optional<QString>, loggedByEmail);
        QFETCH(QString, counted);
        ActivityLists lists = teamWorld();
        TimeEntry handed = entry(u"h1"_s, task(u"build"_s, u"site"_s, u"bob"_s), user,
                                 u"2026-12-14T10:00:00Z"_s, 3600, loggedByEmail);
        handed.logged_by_user_id = loggedBy;
        // Replaces the entries of the whole world, so the 3600 seconds can only come from this
        // one.
        lists.entriesByTask = {{u"build"_s, {handed}}};
        const TeamActivity::Figures figures = TeamActivity::figures(lists, u"team"_s, moment);
        QCOMPARE(figures.summary.todaySeconds, 3600);
        for (const TeamActivity::MemberLine& line : figures.members)
            QCOMPARE(line.todaySeconds, line.member.email == counted ? 3600 : 0);
    }

    void runningTaskIsItsRunners()
    {
        ActivityLists lists = teamWorld();
        TaskItem design = lists.tasksByProject[u"site"_s][0];
        design.started_at = u"2026-12-14T13:00:00Z"_s;
        design.started_by = u"bob"_s;
        // Takes out build and api as well: Bob has both in progress, and they could hide whether
        // design reached him.
        lists.tasksByProject = {{u"site"_s, {design}}};
        const TeamActivity::Figures figures = TeamActivity::figures(lists, u"team"_s, moment);
        QCOMPARE(figures.summary.running, 1);
        QVERIFY(!figures.members.at(1).running); // Ann made the task
        QCOMPARE(figures.members.at(2).running.value().id, u"design"_s);
    }

    void teamWithoutProjectsOrMembers()
    {
        const TeamActivity::Figures figures = TeamActivity::figures(teamWorld(), u"other"_s, moment);
        QCOMPARE(figures.summary, (TeamActivity::Summary{0, 0, 0, 0, 0}));
        QVERIFY(figures.members.isEmpty());
        QVERIFY(figures.projects.isEmpty());
    }

    void joinedTeamsLeaveOutPendingInvitations()
    {
        const QList<Team> teams{Team{u"team"_s, u"ann"_s, u"Studio"_s, {}},
                                Team{u"new"_s, u"cy"_s, u"Fresh"_s, {}}};
        const ActivityLists lists = teamWorld();
        QCOMPARE(TeamRoster::joinedTeams(teams, lists.membersByTeam, u"ann"_s).size(), 2);
        // Cy is only invited into "team"; a team without rows in the store (just created) is joined.
        const QList<Team> cy = TeamRoster::joinedTeams(teams, lists.membersByTeam, u"cy"_s);
        QCOMPARE(cy.size(), 1);
        QCOMPARE(cy.first().id, u"new"_s);
    }

    void dailyHours()
    {
        ActivityLists lists = teamWorld();
        // totalSeconds() adds the tasks' own time_spent_seconds, here 5400 + 1800 = 7200, while
        // the buckets are filled from the entries.
        lists.tasksByProject[u"site"_s][0].time_spent_seconds = 5400;
        lists.tasksByProject[u"site"_s][1].time_spent_seconds = 1800;
        const QList<ProjectHours::DayBucket> buckets = ProjectHours::buckets(lists, u"site"_s, moment);
        // The window is 14 calendar days ending today, so index n is day n + 1 of December: at(9)
        // is the 10th.
        QCOMPARE(buckets.size(), 14);
        QCOMPARE(buckets.first().day, u"2026-12-01"_s);
        QCOMPARE(buckets.last().day, u"2026-12-14"_s);
        QCOMPARE(buckets.last().date, QDateTime(QDate(2026, 12, 14), QTime(0, 0), amsterdam));
        // Today: e1 3600 + e2 600 + e5 300 (11:00 Amsterdam time is still the 14th).
        QCOMPARE(buckets.last().hours, 4500 / 3600.0);
        QCOMPARE(buckets.at(12).hours, 1200 / 3600.0); // e3 at 23:59:59 on the 13th
        QCOMPARE(buckets.at(9).hours, 2.0);            // e4
        // e6 and e7 lie a second apart on either side of the dashboard's week start, but here
        // whole days count, so both belong to the 7th.
        QCOMPARE(buckets.at(6).hours, (900 + 60) / 3600.0);
        QCOMPARE(ProjectHours::totalSeconds(lists, u"site"_s), 7200);
        QCOMPARE(ProjectHours::totalSeconds(lists, u"none"_s), 0);
        // Adding 5400 to the largest qint64 would overflow; the sum has to stop at the largest
        // value.
        lists.tasksByProject[u"site"_s][1].time_spent_seconds = std::numeric_limits<qint64>::max();
        QCOMPARE(ProjectHours::totalSeconds(lists, u"site"_s), std::numeric_limits<qint64>::max());
    }

    void peopleOfAProject()
    {
        ActivityLists lists = teamWorld();
        const TaskItem build = lists.tasksByProject.value(u"site"_s).at(1);
        // The same id in the recent list does not count twice, a copy held
        // under a task decides, and a recent entry of a task that is not the
        // project's adds nobody.
        lists.recentEntries = {
            entry(u"e4"_s, build, u"bob"_s, u"2026-12-10T08:00:00Z"_s, 7200, u"Zed@x.nl"_s),
            entry(u"r1"_s, build, u"bob"_s, u"2026-12-11T08:00:00Z"_s, 60, u"bob@x.nl"_s),
            entry(u"r2"_s, task(u"x"_s, u"own"_s, u"ann"_s), u"ann"_s, u"2026-12-11T08:00:00Z"_s, 60,
                  u"nobody@x.nl"_s),
            entry(u"r3"_s, build, u"bob"_s, u"2026-12-11T09:00:00Z"_s, 60, u""_s),
            // Held under a task of another project: that copy decides.
            entry(u"e10"_s, build, u"ann"_s, u"2026-12-14T09:00:00Z"_s, 999, u"moved@x.nl"_s)};
        // Ann comes from e1 and e4 under the project's tasks, Bob from r1 alone. Zed loses to the
        // copy of e4 held under build, r3 has an empty address, and "moved" belongs to e10, held
        // under mine.
        QCOMPARE(ProjectHours::people(lists, u"site"_s), (QStringList{u"ann@x.nl"_s, u"bob@x.nl"_s}));
    }

    void shortLabels_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("label");
        QTest::newRow("address") << u"ann@x.nl"_s << u"ann"_s;
        // The label is the first piece between the ats that is not empty; "@@" has no such piece
        // and is given back whole.
        QTest::newRow("leading at") << u"@team@x.nl"_s << u"team"_s;
        QTest::newRow("no at") << u"plain"_s << u"plain"_s;
        QTest::newRow("only ats") << u"@@"_s << u"@@"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void shortLabels()
    {
        QFETCH(QString, email);
        QFETCH(QString, label);
        QCOMPARE(ProjectHours::emailShortLabel(email), label);
    }

    void earnedMoneyFollowsOneTask_data()
    {
        QTest::addColumn<bool>("sharedPrice");
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("sameTasks");
        const std::initializer_list<std::tuple<const char*, ListChange, bool>> changes = {
            {"time of a completed task", ListChange::time, true},
            {"task completed", ListChange::completed, true},
            {"task reopened", ListChange::reopened, true},
            {"task's rate", ListChange::rate, true},
            {"task given its own price", ListChange::ownPrice, true},
            {"another id in the place", ListChange::newId, false},
            {"an id held twice", ListChange::repeatedId, false},
            {"default rate", ListChange::defaultRate, true},
            {"task removed", ListChange::removed, false},
            {"place outside the list", ListChange::outside, true}};
        for (const auto& [name, change, sameTasks] : changes) {
            // Ten changes give twenty rows: each runs once without and once with a fixed price on
            // the project itself.
            QTest::newRow(name) << false << int(change) << sameTasks;
            QTest::newRow((name + std::string(", shared price")).c_str()) << true << int(change) << sameTasks;
        }
    }

    // Kept task by task, the sum equals a whole count to the last bit,
    // whatever changed, and tells whether the project's task ids stayed.
    void earnedMoneyFollowsOneTask()
    {
        QFETCH(bool, sharedPrice);
        QFETCH(int, change);
        QFETCH(bool, sameTasks);
        Project site = project(u"site"_s, u"Site"_s, std::nullopt);
        if (sharedPrice) {
            Billing fixed;
            fixed.model = BillingModel::fixed;
            fixed.amount = 990.1;
            site.billing = fixed;
        }
        QList<TaskItem> tasks;
        // Tasks 1 and 4 are in progress and the other four completed. The uneven times and rates
        // give amounts that do not come out round in binary, so adding them in another order could
        // show in the last digits.
        for (int i = 0; i < 6; ++i) {
            TaskItem row = task(QString::number(i), site.id, u"ann"_s,
                                i % 3 == 1 ? TaskStatus::inProgress : TaskStatus::completed, 3601 + 977 * i);
            row.hourly_rate = 37.3 + i * 1.1;
            tasks.append(row);
        }
        double defaultRate = 52.7;
        // Every digit, so that the comparison is exact.
        const auto exact = [](double amount) { return QString::number(amount, 'g', 17); };
        const auto whole = [&] {
            return exact(Earnings::projectTotal(&site, tasks, nullptr, defaultRate, Earnings::completedOnly));
        };
        EarnedByTask earned;
        QCOMPARE(exact(earned.count(site, tasks, defaultRate)), whole());
        // After the first count there is no earlier one to match, so the answer is false.
        QVERIFY(!earned.sameTasks());

        qsizetype place = 2;
        switch (ListChange(change)) {
        case ListChange::time:
            tasks[place].time_spent_seconds += 61;
            break;
        case ListChange::completed:
            // Place 2 is completed already, so this case takes 4, one of the two in progress.
            place = 4;
            tasks[place].status = TaskStatus::completed;
            break;
        case ListChange::reopened:
            tasks[place].status = TaskStatus::inProgress;
            break;
        case ListChange::rate:
            tasks[place].hourly_rate = 41.9;
            break;
        case ListChange::ownPrice: {
            Billing own;
            own.unit_price = 63.3;
            tasks[place].billing = own;
            break;
        }
        case ListChange::newId:
            tasks[place].id = u"fresh"_s;
            break;
        case ListChange::repeatedId:
            // Task 2 now has the id "0", which two places then hold, so the ids differ from the
            // last count.
            tasks[place].id = tasks.at(0).id;
            break;
        case ListChange::defaultRate:
            defaultRate = 48.1;
            break;
        case ListChange::removed:
            tasks.removeAt(2);
            break;
        case ListChange::outside:
            break;
        }
        // Taking out task 2 moves the later ones up a place, so no single changed place describes
        // it; forget() is called instead.
        if (ListChange(change) == ListChange::removed)
            earned.forget();
        else
            earned.taskChanged(ListChange(change) == ListChange::outside ? tasks.size() : place);
        QCOMPARE(exact(earned.count(site, tasks, defaultRate)), whole());
        QCOMPARE(earned.sameTasks(), sameTasks);

        // The next change of one task is followed from there.
        tasks[3].time_spent_seconds += 7;
        // After a removal place 3 holds the former task 4, in progress until now, so it newly
        // enters the sum. In the other cases task 3 was completed already and only its 7 seconds
        // are added.
        tasks[3].status = TaskStatus::completed;
        earned.taskChanged(3);
        QCOMPARE(exact(earned.count(site, tasks, defaultRate)), whole());
        // sameTasks() compares with the count just before, so it is true even after a change that
        // answered false above.
        QVERIFY(earned.sameTasks());
    }

    void heatmapDays()
    {
        ActivityLists lists = teamWorld();
        // e1 is held under its task as well and must count once: the day's total stays 4500 and
        // does not become 8100.
        lists.recentEntries = {entry(u"e1"_s, lists.tasksByProject.value(u"site"_s).at(0), u"ann"_s,
                                     u"2026-12-14T09:15:42Z"_s, 3600, u"ann@x.nl"_s)};
        const QList<HeatmapDays::DayBucketSummary> days =
            HeatmapDays::compute(lists, u"site"_s, 16, std::nullopt, moment);
        // 16 weeks of 7 days, ending today and not at the end of a calendar week.
        QCOMPARE(days.size(), 112);
        QCOMPARE(days.first().id, u"2026-08-25"_s);
        QCOMPARE(days.last().id, u"2026-12-14"_s);
        const HeatmapDays::DayBucketSummary& today = days.last();
        QCOMPARE(today.totalSeconds, 4500);
        // e1 by address; e2 and e5 without one go to the project's name.
        QCOMPARE(today.lines, (QList<HeatmapDays::PersonLine>{{u"ann@x.nl"_s, 3600, u"ann@x.nl"_s},
                                                              {u"Site"_s, 900, u"site"_s}}));
        QCOMPARE(days.at(107).lines.first().label, u"ann@x.nl"_s); // e4 on the 10th
        QCOMPARE(HeatmapDays::busiestSeconds(days), 7200);

        const QList<HeatmapDays::DayBucketSummary> filtered =
            HeatmapDays::compute(lists, u"site"_s, 16, u"ann@x.nl"_s, moment);
        // Of today's 4500 seconds only e1 carries Ann's address. e2 is hers by user but has no
        // address, so the filter drops it.
        QCOMPARE(filtered.last().totalSeconds, 3600);
        QCOMPARE(days.at(104).totalSeconds, 960);
        QCOMPARE(filtered.at(104).totalSeconds, 0); // only the unaddressed e6 and e7 that day

        QVERIFY(HeatmapDays::compute(lists, u"site"_s, 0, std::nullopt, moment).isEmpty());
        const QList<HeatmapDays::DayBucketSummary> empty =
            HeatmapDays::compute(lists, u"none"_s, 2, std::nullopt, moment);
        QCOMPARE(empty.size(), 14);
        QCOMPARE(HeatmapDays::busiestSeconds(empty), 0);
    }

    void unknownProjectLabel()
    {
        TimeEntry stray =
            entry(u"s"_s, task(u"t"_s, u"gone"_s, u"ann"_s), u"ann"_s, u"2026-12-14T09:00:00Z"_s, 60);
        // Without a project to name and without an address the label is a fixed word; an address,
        // when given, goes first.
        QCOMPARE(HeatmapDays::legendLabel(stray, {}, std::nullopt), u"Unknown"_s);
        QCOMPARE(HeatmapDays::legendLabel(stray, {}, u"f@x.nl"_s), u"f@x.nl"_s);
    }

    void intensityLevels_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("busiest");
        QTest::addColumn<int>("level");
        // The casts are needed: the columns are qint64, and QtTest rejects a plain int streamed
        // into them.
        QTest::newRow("empty day") << qint64(0) << qint64(1000) << 0;
        QTest::newRow("just under a fifth") << qint64(199) << qint64(1000) << 1;
        // The lower bound belongs to the step it opens: 199 of 1000 is still level 1, 200 is level
        // 2, and 700 is level 4 already.
        QTest::newRow("a fifth") << qint64(200) << qint64(1000) << 2;
        QTest::newRow("0.69") << qint64(690) << qint64(1000) << 3;
        QTest::newRow("0.7") << qint64(700) << qint64(1000) << 4;
        QTest::newRow("the busiest") << qint64(1000) << qint64(1000) << 4;
    }

    void intensityLevels()
    {
        QFETCH(qint64, seconds);
        QFETCH(qint64, busiest);
        QFETCH(int, level);
        QCOMPARE(HeatmapDays::intensityLevel(seconds, busiest), level);
    }
};

VORNELO_TEST_GUILESS_MAIN(TeamFiguresTest)
#include "tst_teamfigures.moc"
