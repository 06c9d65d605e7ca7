#include "PricingTypes.h"
#include "pricing/ProjectMoney.h"
#include "support/TestMain.h"

#include <QTest>

using PricingCases::project;
using PricingCases::task;
using Seconds = QHash<QString, qint64>;

Q_DECLARE_METATYPE(Earnings::UnitKind)

namespace {

TaskItem timed(const QString& id, qint64 seconds, std::optional<double> hourlyRate = std::nullopt,
               std::optional<Billing> billing = std::nullopt, TaskStatus status = TaskStatus::completed)
{
    TaskItem made = task(id, hourlyRate, std::move(billing));
    made.time_spent_seconds = seconds;
    made.status = status;
    return made;
}

TimeEntry projectMoneyEntry(const QString& id, const QString& taskId, const QString& endedAt, qint64 seconds)
{
    TimeEntry made;
    made.id = id;
    made.task_id = taskId;
    made.ended_at = endedAt;
    made.duration_seconds = seconds;
    return made;
}

} // namespace

class ProjectMoneyTest : public QObject
{
    Q_OBJECT

private slots:
    void unitKind_data()
    {
        QTest::addColumn<std::optional<Billing>>("taskBilling");
        QTest::addColumn<std::optional<Project>>("project");
        QTest::addColumn<Earnings::UnitKind>("expected");

        const Billing hourly{.model = BillingModel::hourly, .unit_price = 80};
        const Billing fixed{.model = BillingModel::fixed, .amount = 500};
        using K = Earnings::UnitKind;
        QTest::newRow("own billing in a billed project")
            << std::optional(hourly) << std::optional(project(std::nullopt, fixed)) << K::own;
        QTest::newRow("no billing in a billed project")
            << std::optional<Billing>() << std::optional(project(std::nullopt, fixed)) << K::pool;
        QTest::newRow("hourly project billing still pools, task rate or not")
            << std::optional<Billing>() << std::optional(project(90.0, hourly)) << K::pool;
        QTest::newRow("neither has a billing")
            << std::optional<Billing>() << std::optional(project(90.0)) << K::legacy;
        QTest::newRow("no project, own billing")
            << std::optional(hourly) << std::optional<Project>() << K::own;
        QTest::newRow("no project, no billing")
            << std::optional<Billing>() << std::optional<Project>() << K::legacy;
    }

    void unitKind()
    {
        QFETCH(std::optional<Billing>, taskBilling);
        QFETCH(std::optional<Project>, project);
        QFETCH(Earnings::UnitKind, expected);
        const TaskItem t = task(QStringLiteral("t1"), 40.0, taskBilling);
        QCOMPARE(Earnings::unitKind(t, project ? &*project : nullptr), expected);
    }

    void poolAmountWithoutMembersOrBilling()
    {
        const Project fixed = project(std::nullopt, Billing{.model = BillingModel::fixed, .amount = 500});
        const QList<Earnings::PoolMember> one{{task(QStringLiteral("t1")), 3600}};
        QCOMPARE(Earnings::poolAmount(&fixed, {}, 30), 0.0);
        QCOMPARE(Earnings::poolAmount(nullptr, one, 30), 0.0);
        const Project unbilled = project(50.0);
        QCOMPARE(Earnings::poolAmount(&unbilled, one, 30), 0.0);
        QCOMPARE(Earnings::poolAmount(&fixed, one, 30), 500.0);
    }

    void projectMoney_data()
    {
        QTest::addColumn<std::optional<Project>>("project");
        QTest::addColumn<QList<TaskItem>>("tasks");
        QTest::addColumn<std::optional<Seconds>>("seconds");
        QTest::addColumn<bool>("completedOnly");
        QTest::addColumn<Amounts>("byTask");
        QTest::addColumn<double>("poolExtra");
        QTest::addColumn<double>("total");

        const QString t1 = QStringLiteral("t1"), t2 = QStringLiteral("t2"), t3 = QStringLiteral("t3");
        const std::optional<Seconds> ownSeconds;

        QTest::newRow("fixed pool with surcharge: the pool carries the price")
            << std::optional(project(std::nullopt,
                                     Billing{.model = BillingModel::fixed, .amount = 500, .surcharge = 50}))
            << QList{timed(t1, 3600), timed(t2, 0), timed(t3, 99999)} << ownSeconds << false
            << Amounts{{t1, 0}, {t2, 0}, {t3, 0}} << 550.0 << 550.0;
        QTest::newRow("hourly pool raised to its minimum once")
            << std::optional(project(
                   std::nullopt, Billing{.model = BillingModel::hourly, .unit_price = 80, .min_charge = 200}))
            << QList{timed(t1, 1800), timed(t2, 1800)} << ownSeconds << false << Amounts{{t1, 40}, {t2, 40}}
            << 120.0 << 200.0;
        QTest::newRow("hourly pool discount lowers the extra")
            << std::optional(project(std::nullopt, Billing{.model = BillingModel::hourly,
                                                           .unit_price = 100,
                                                           .discount = 10,
                                                           .discount_is_pct = true}))
            << QList{timed(t1, 7200)} << ownSeconds << false << Amounts{{t1, 200}} << -20.0 << 180.0;
        QTest::newRow("pool without price: task rate, else project rate")
            << std::optional(project(70.0, Billing{.model = BillingModel::hourly}))
            << QList{timed(t1, 3600, 50.0), timed(t2, 3600)} << ownSeconds << false
            << Amounts{{t1, 50}, {t2, 70}} << 0.0 << 120.0;
        QTest::newRow("pool without price or project rate: default")
            << std::optional(project(std::nullopt, Billing{.model = BillingModel::hourly}))
            << QList{timed(t1, 7200)} << ownSeconds << false << Amounts{{t1, 60}} << 0.0 << 60.0;
        QTest::newRow("daily pool with a surcharge")
            << std::optional(project(std::nullopt,
                                     Billing{.model = BillingModel::daily, .day_rate = 400, .surcharge = 25}))
            << QList{timed(t1, 14400), timed(t2, 28800)} << ownSeconds << false
            << Amounts{{t1, 200}, {t2, 400}} << 25.0 << 625.0;
        QTest::newRow("own minimum acts on each task alone")
            << std::optional(project(90.0))
            << QList{timed(t1, 3600, std::nullopt,
                           Billing{.model = BillingModel::hourly, .unit_price = 100, .min_charge = 150}),
                     timed(t2, 7200, std::nullopt,
                           Billing{.model = BillingModel::hourly, .unit_price = 100, .min_charge = 150})}
            << ownSeconds << false << Amounts{{t1, 150}, {t2, 200}} << 0.0 << 350.0;
        QTest::newRow("legacy tasks beside a pool")
            << std::optional(project(std::nullopt, Billing{.model = BillingModel::fixed, .amount = 300}))
            << QList{timed(t1, 3600),
                     timed(t2, 3600, std::nullopt, Billing{.model = BillingModel::hourly, .unit_price = 40})}
            << ownSeconds << false << Amounts{{t1, 0}, {t2, 40}} << 300.0 << 340.0;
        QTest::newRow("no project: each task at its legacy rate")
            << std::optional<Project>() << QList{timed(t1, 3600, 45.0), timed(t2, 1800)} << ownSeconds
            << false << Amounts{{t1, 45}, {t2, 15}} << 0.0 << 60.0;
        QTest::newRow("a second task with the same id does not count")
            << std::optional(project(50.0)) << QList{timed(t1, 3600), timed(t1, 7200), timed(t2, 3600)}
            << ownSeconds << false << Amounts{{t1, 50}, {t2, 50}} << 0.0 << 100.0;
        QTest::newRow("an excluded task does not hide a later one with its id")
            << std::optional(project(50.0))
            << QList{timed(t1, 7200, std::nullopt, std::nullopt, TaskStatus::inProgress), timed(t1, 3600),
                     timed(t2, 3600, std::nullopt, std::nullopt, TaskStatus::notStarted)}
            << ownSeconds << true << Amounts{{t1, 50}} << 0.0 << 50.0;
        QTest::newRow("seconds map: missing task has 0 s, a fixed price still counts")
            << std::optional(project(50.0))
            << QList{timed(t1, 3600), timed(t2, 3600),
                     timed(t3, 3600, std::nullopt, Billing{.model = BillingModel::fixed, .amount = 250})}
            << std::optional(Seconds{{t1, 1800}}) << false << Amounts{{t1, 25}, {t2, 0}, {t3, 250}} << 0.0
            << 275.0;
        QTest::newRow("an extra below 1e-9 is no extra")
            << std::optional(
                   project(std::nullopt,
                           Billing{.model = BillingModel::hourly, .unit_price = 60, .surcharge = 1e-12}))
            << QList{timed(t1, 3600)} << ownSeconds << false << Amounts{{t1, 60}} << 0.0 << 60.0;
    }

    void projectMoney()
    {
        QFETCH(std::optional<Project>, project);
        QFETCH(QList<TaskItem>, tasks);
        QFETCH(std::optional<Seconds>, seconds);
        QFETCH(bool, completedOnly);
        QFETCH(Amounts, byTask);
        QFETCH(double, poolExtra);
        QFETCH(double, total);

        const Earnings::TaskTest include = completedOnly ? Earnings::completedOnly : Earnings::everyTask;
        const Earnings::ProjectMoney money = Earnings::projectMoney(
            project ? &*project : nullptr, tasks, seconds ? &*seconds : nullptr, 30, include);
        QCOMPARE(money.byTask, byTask);
        QCOMPARE(money.poolExtra, poolExtra);
        QCOMPARE(money.total, total);
        QCOMPARE(Earnings::projectTotal(project ? &*project : nullptr, tasks, seconds ? &*seconds : nullptr,
                                        30, include),
                 total);
    }

    void earnedInWindow()
    {
        const QDateTime since = QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
        const Project hourly = project(60.0, std::nullopt, QStringLiteral("p1"));
        const Project fixed =
            project(std::nullopt, Billing{.model = BillingModel::fixed, .amount = 800}, QStringLiteral("p2"));
        const auto inProject = [](TaskItem t, const QString& projectId) {
            t.project_id = projectId;
            return t;
        };
        const TaskItem done = inProject(timed(QStringLiteral("done"), 0), QStringLiteral("p1"));
        const TaskItem open =
            inProject(timed(QStringLiteral("open"), 0, std::nullopt, std::nullopt, TaskStatus::inProgress),
                      QStringLiteral("p1"));
        const TaskItem pooled = inProject(timed(QStringLiteral("pooled"), 0), QStringLiteral("p2"));
        const TaskItem orphan = inProject(timed(QStringLiteral("orphan"), 0, 20.0), QStringLiteral("gone"));
        const QHash<QString, QList<TaskItem>> tasksByProject{{QStringLiteral("p1"), {done, open}},
                                                             {QStringLiteral("p2"), {pooled}},
                                                             {QStringLiteral("gone"), {orphan}}};

        const QList<TimeEntry> entries{
            // started before the window, ended inside: the whole hour counts
            projectMoneyEntry(QStringLiteral("e1"), QStringLiteral("done"),
                              QStringLiteral("2026-03-01T00:30:00Z"), 3600),
            // listed twice: counts once
            projectMoneyEntry(QStringLiteral("e1"), QStringLiteral("done"),
                              QStringLiteral("2026-03-01T00:30:00Z"), 3600),
            // ends exactly at the start of the window
            projectMoneyEntry(QStringLiteral("e2"), QStringLiteral("done"),
                              QStringLiteral("2026-03-01T00:00:00Z"), 1800),
            // ended before the window
            projectMoneyEntry(QStringLiteral("e3"), QStringLiteral("done"),
                              QStringLiteral("2026-02-28T23:59:59Z"), 36000),
            // ends that do not parse
            projectMoneyEntry(QStringLiteral("e4"), QStringLiteral("done"), QString(), 36000),
            projectMoneyEntry(QStringLiteral("e5"), QStringLiteral("done"), QStringLiteral("yesterday"),
                              36000),
            // not completed: nothing
            projectMoneyEntry(QStringLiteral("e6"), QStringLiteral("open"),
                              QStringLiteral("2026-03-02T10:00:00Z"), 36000),
            // a fixed pool counts its whole price, even for 0 seconds
            projectMoneyEntry(QStringLiteral("e7"), QStringLiteral("pooled"),
                              QStringLiteral("2026-03-02T10:00:00Z"), 0),
            // a project that is not known: priced without one
            projectMoneyEntry(QStringLiteral("e8"), QStringLiteral("orphan"),
                              QStringLiteral("2026-03-02T10:00:00Z"), 3600),
        };
        // done: 1.5 h at 60 = 90; pooled: 800; orphan: 1 h at 20.
        QCOMPARE(Earnings::earnedInWindow(entries, {hourly, fixed}, tasksByProject, since, 30), 910.0);
        QCOMPARE(Earnings::earnedInWindow({}, {hourly, fixed}, tasksByProject, since, 30), 0.0);
    }
};

VORNELO_TEST_GUILESS_MAIN(ProjectMoneyTest)
#include "tst_projectmoney.moc"
