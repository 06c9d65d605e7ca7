/*
 * Runs EarningsFigures::compute on small accounts built in memory and compares the outcome as
 * plain text. A data row carries a closure that builds the Inputs, a range in days and the
 * expected lines. The compute() slot sets the clock, calls the closure, flattens the result with
 * describe() and compares it with the text joined by rows(). The remaining slots check the pool
 * row's title, the currency and rate fallbacks, and the cut-off across a clock change. Local time
 * plays a part in that cut-off, so initTestCase() fixes the zone before the other slots run.
 */
#include "PricingTypes.h"
#include "earnings/EarningsFigures.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>

#include <ctime>
#include <functional>

using EarningsFigures::Inputs;
using PricingCases::project;
using PricingCases::task;

namespace {

// Every case is seen from here: three days into a new year.
const QDateTime now = QDateTime::fromString(QStringLiteral("2027-01-03T10:00:00Z"), Qt::ISODate);

// The spent time is stored on the task itself and is independent of the entries a case adds. Cases
// use that gap: a task can have 7200 spent seconds and no entries, or entries and zero spent
// seconds, which shows which of the two a figure was derived from.
TaskItem work(const QString& id, TaskStatus status, qint64 spentSeconds, std::optional<double> hourlyRate,
              std::optional<Billing> billing = std::nullopt, const QString& projectId = QStringLiteral("p1"))
{
    TaskItem made = task(id, hourlyRate, std::move(billing), projectId);
    made.status = status;
    made.time_spent_seconds = spentSeconds;
    return made;
}

// The end time stays a string, so a case can give a UTC time, a time with an offset, or a null
// string for an entry without an end.
TimeEntry earningsFiguresEntry(const QString& id, const QString& taskId, const QString& endedAt,
                               qint64 seconds)
{
    TimeEntry made;
    made.id = id;
    made.task_id = taskId;
    made.ended_at = endedAt;
    made.duration_seconds = seconds;
    return made;
}

// The project gets no hourly rate of its own. A price in these cases therefore comes from the
// task, from the billing passed here, or from the profile.
Project named(const QString& id, std::optional<Billing> billing = std::nullopt,
              ProjectStatus status = ProjectStatus::active)
{
    Project made = project(std::nullopt, std::move(billing), id);
    made.status = status;
    return made;
}

// Tasks are filed under the owner's id, whatever project_id they carry. A case that uses another
// project than p1 must pass that id to work() as well, or the two will disagree. Calling this
// repeatedly adds projects in call order, which the case about ties relies on.
void place(Inputs& inputs, const Project& owner, const QList<TaskItem>& tasks,
           const QList<TimeEntry>& entries)
{
    inputs.projects.append(owner);
    inputs.tasksByProject.insert(owner.id, tasks);
    // The list for a task is created by its first entry, so a task without entries has no key in
    // entriesByTask rather than an empty list.
    for (const TimeEntry& e : entries)
        inputs.entriesByTask[e.task_id].append(e);
}

// Two fixed decimals make the comparison one to the cent: floating-point noise further down cannot
// fail a case, and large amounts do not switch to exponent notation.
QString money(double amount)
{
    return QString::number(amount, 'f', 2);
}

// One line per row: project rows, each followed by its task rows.
QString describe(const QList<EarningsFigures::ProjectEarn>& rows)
{
    QStringList lines;
    // A generic lambda serves both project and task rows, which are different types with the same
    // field names. The four-argument arg() fills %1 to %4 in one pass; the chained calls then fill
    // the lowest marker left, so seconds land in %5, billed seconds in %6 and unbilled seconds in
    // %7. An id containing a marker such as %5 would upset that second stage.
    auto line = [](const auto& row, const QString& name) {
        return QStringLiteral("%1 e=%2 b=%3 u=%4 s=%5/%6/%7")
            .arg(name, money(row.earnings), money(row.billed), money(row.unbilled))
            .arg(row.seconds)
            .arg(row.billedSeconds)
            .arg(row.unbilledSeconds);
    };
    // Rows are written in the order received, so a comparison of the text also checks the sorting.
    // The fixed-price mark is added to task rows alone.
    for (const auto& project : rows) {
        lines << line(project, project.id);
        for (const auto& task : project.tasks)
            lines << QStringLiteral("  ") + line(task, task.id) +
                         (task.isFixedPrice ? QStringLiteral(" fixed") : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

// Joins with the same separator as describe() and adds no trailing newline, so the two strings can
// be compared directly.
QString rows(std::initializer_list<const char*> lines)
{
    QStringList all;
    for (const char* l : lines)
        all << QString::fromUtf8(l);
    return all.join(QLatin1Char('\n'));
}

const auto completed = TaskStatus::completed;
const auto open = TaskStatus::inProgress;

} // namespace

class EarningsFiguresTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots. Changing the environment variable is not enough,
    // because the C library keeps the zone it has already read; tzset() makes it read TZ again.
    // The constant now is created earlier, but its text is in UTC and does not depend on the zone.
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        tzset();
    }

    void compute_data()
    {
        // Storing a function rather than finished Inputs lets several rows share one account with
        // different ranges, and builds it when the row runs. Qt Test matches a value's type with
        // its column's, hence the explicit std::function wrapping around the lambdas below.
        QTest::addColumn<std::function<Inputs()>>("inputs");
        QTest::addColumn<int>("rangeDays");
        QTest::addColumn<QString>("expected");

        // The inner lambda copies status, because it runs long after this call has returned. Its
        // two entries of 1800 seconds at 100 an hour are worth 50 each.
        auto halfBilled = [](TaskStatus status) {
            return [status] {
                Inputs in;
                place(in, named(QStringLiteral("p1")), {work(QStringLiteral("t1"), status, 3600, 100.0)},
                      {earningsFiguresEntry(QStringLiteral("e1"), QStringLiteral("t1"),
                                            QStringLiteral("2027-01-02T08:00:00Z"), 1800),
                       earningsFiguresEntry(QStringLiteral("e2"), QStringLiteral("t1"),
                                            QStringLiteral("2027-01-02T09:00:00Z"), 1800)});
                // Invoiced time is marked by entry id, so e1 moves 1800 seconds and 50.00 to the
                // billed side while e2 stays unbilled.
                in.billedEntryIds = {QStringLiteral("e1")};
                return in;
            };
        };
        QTest::newRow("half the time invoiced, completed")
            << std::function<Inputs()>(halfBilled(completed)) << 0
            << rows({"p1 e=100.00 b=50.00 u=50.00 s=3600/1800/1800",
                     "  t1 e=100.00 b=50.00 u=50.00 s=3600/1800/1800"});
        // Earnings count for a completed task; an open one shows 0.00, though its 50.00 billed and
        // 50.00 unbilled remain. The project must keep its row on the strength of those amounts.
        QTest::newRow("half the time invoiced, still open keeps the project")
            << std::function<Inputs()>(halfBilled(open)) << 0
            << rows({"p1 e=0.00 b=50.00 u=50.00 s=3600/1800/1800",
                     "  t1 e=0.00 b=50.00 u=50.00 s=3600/1800/1800"});

        // Entries around the cut-off of a week that crosses the year end.
        auto aroundCutOff = [] {
            Inputs in;
            // The task's own 12600 seconds equal the sum of the four entries: three of 3600 and
            // one of 1800. Seven days before now is 27 December at 10:00:00, so "at" lies exactly
            // on the limit and "before" one second outside it. The last entry's offset puts its
            // end at 23:30 UTC on 31 December.
            place(in, named(QStringLiteral("p1")), {work(QStringLiteral("t1"), completed, 12600, 100.0)},
                  {earningsFiguresEntry(QStringLiteral("at"), QStringLiteral("t1"),
                                        QStringLiteral("2026-12-27T10:00:00Z"), 3600),
                   earningsFiguresEntry(QStringLiteral("before"), QStringLiteral("t1"),
                                        QStringLiteral("2026-12-27T09:59:59Z"), 3600),
                   earningsFiguresEntry(QStringLiteral("blank"), QStringLiteral("t1"), QString(), 3600),
                   earningsFiguresEntry(QStringLiteral("new year"), QStringLiteral("t1"),
                                        QStringLiteral("2027-01-01T00:30:00+01:00"), 1800)});
            in.billedEntryIds = {QStringLiteral("at")};
            return in;
        };
        // The limit is inclusive. Within the week 3600 + 1800 = 5400 seconds remain, worth 150.00,
        // of which the invoiced hour is 100.00. An entry without an end time cannot be placed in a
        // period and drops out.
        QTest::newRow("week: the entry at the cut-off counts, earlier and blank ones do not")
            << std::function<Inputs()>(aroundCutOff) << 7
            << rows({"p1 e=150.00 b=100.00 u=50.00 s=5400/3600/1800",
                     "  t1 e=150.00 b=100.00 u=50.00 s=5400/3600/1800"});
        // Without a cut-off the blank entry counts too: 12600 seconds are 3.5 hours, or 350.00.
        // Taking off the 100.00 billed leaves 250.00 over 9000 seconds.
        QTest::newRow("all time: every entry counts, priced by the task's own time")
            << std::function<Inputs()>(aroundCutOff) << 0
            << rows({"p1 e=350.00 b=100.00 u=250.00 s=12600/3600/9000",
                     "  t1 e=350.00 b=100.00 u=250.00 s=12600/3600/9000"});
        QTest::newRow("a negative range is all time")
            << std::function<Inputs()>(aroundCutOff) << -3
            << rows({"p1 e=350.00 b=100.00 u=250.00 s=12600/3600/9000",
                     "  t1 e=350.00 b=100.00 u=250.00 s=12600/3600/9000"});

        // Thirty days before 3 January 10:00 is 4 December 10:00. The entry of e1 ended an hour
        // too early and that of e2 falls inside. Both tasks have zero spent seconds, so the amount
        // within a period has to come from the entries.
        auto monthEnd = [] {
            Inputs in;
            place(in, named(QStringLiteral("p1")),
                  {work(QStringLiteral("t1"), completed, 0, 60.0),
                   work(QStringLiteral("t2"), completed, 0, 60.0)},
                  {earningsFiguresEntry(QStringLiteral("e1"), QStringLiteral("t1"),
                                        QStringLiteral("2026-12-04T09:00:00Z"), 3600),
                   earningsFiguresEntry(QStringLiteral("e2"), QStringLiteral("t2"),
                                        QStringLiteral("2026-12-05T09:00:00Z"), 1800)});
            return in;
        };
        // The task t1 disappears altogether instead of showing zeros, and 1800 seconds at 60 an
        // hour give 30.00.
        QTest::newRow("thirty days reach back into the previous month")
            << std::function<Inputs()>(monthEnd) << 30
            << rows({"p1 e=30.00 b=0.00 u=30.00 s=1800/0/1800", "  t2 e=30.00 b=0.00 u=30.00 s=1800/0/1800"});

        // The task "quiet" comes first in the account but last in the expected text, since rows
        // are sorted by earnings: 50.00 for "busy" against 0.00 for an open task.
        auto untracked = [] {
            Inputs in;
            place(in, named(QStringLiteral("p1")),
                  {work(QStringLiteral("quiet"), open, 7200, 50.0),
                   work(QStringLiteral("busy"), completed, 3600, 50.0)},
                  {earningsFiguresEntry(QStringLiteral("e1"), QStringLiteral("busy"),
                                        QStringLiteral("2027-01-02T09:00:00Z"), 3600)});
            in.billedEntryIds = {QStringLiteral("e1")};
            return in;
        };
        // The seconds columns add up entries, so "quiet" shows 0/0/0 even though its 7200 spent
        // seconds at 50 an hour make 100.00 unbilled.
        QTest::newRow("all time lists a task without entries as unbilled")
            << std::function<Inputs()>(untracked) << 0
            << rows({"p1 e=50.00 b=50.00 u=100.00 s=3600/3600/0",
                     "  busy e=50.00 b=50.00 u=0.00 s=3600/3600/0",
                     "  quiet e=0.00 b=0.00 u=100.00 s=0/0/0"});
        QTest::newRow("a period drops the task without entries")
            << std::function<Inputs()>(untracked) << 7
            << rows({"p1 e=50.00 b=50.00 u=0.00 s=3600/3600/0",
                     "  busy e=50.00 b=50.00 u=0.00 s=3600/3600/0"});

        // The task has a price of its own and no hourly rate. No entry id is marked as billed, so
        // the seconds stay at 0 billed and 3600 unbilled in both variants while the money moves as
        // a whole.
        auto ownPrice = [](Billing billing, bool invoiced) {
            return [billing, invoiced] {
                Inputs in;
                place(in, named(QStringLiteral("p1")),
                      {work(QStringLiteral("t1"), completed, 0, std::nullopt, billing)},
                      {earningsFiguresEntry(QStringLiteral("e1"), QStringLiteral("t1"),
                                            QStringLiteral("2027-01-02T09:00:00Z"), 3600)});
                // An own price counts as invoiced through the task's id, not through its entries.
                if (invoiced)
                    in.priorBilledTasks = {QStringLiteral("t1")};
                return in;
            };
        };
        const Billing fixed500{.model = BillingModel::fixed, .amount = 500};
        // Five units at 20 make 100.00. It moves to the billed side in one piece just like the
        // fixed price, but its row must lack the fixed mark.
        const Billing fivePieces{.model = BillingModel::perUnit, .unit_price = 20, .unit_quantity = 5};
        QTest::newRow("own fixed price already invoiced is wholly billed")
            << std::function<Inputs()>(ownPrice(fixed500, true)) << 0
            << rows({"p1 e=500.00 b=500.00 u=0.00 s=3600/0/3600",
                     "  t1 e=500.00 b=500.00 u=0.00 s=3600/0/3600 fixed"});
        QTest::newRow("own fixed price not yet invoiced is wholly unbilled, time or not")
            << std::function<Inputs()>(ownPrice(fixed500, false)) << 0
            << rows({"p1 e=500.00 b=0.00 u=500.00 s=3600/0/3600",
                     "  t1 e=500.00 b=0.00 u=500.00 s=3600/0/3600 fixed"});
        QTest::newRow("own per-unit price is not a fixed price")
            << std::function<Inputs()>(ownPrice(fivePieces, true)) << 0
            << rows({"p1 e=100.00 b=100.00 u=0.00 s=3600/0/3600",
                     "  t1 e=100.00 b=100.00 u=0.00 s=3600/0/3600"});

        // A price agreed for the project is shown on an extra row named after the project, here
        // pool:p1, with no seconds. The time stays on t1, which has no amount of its own. The open
        // task t2 has neither time nor an amount and gets no row.
        auto pooledPrice = [](bool invoiced) {
            return [invoiced] {
                Inputs in;
                place(in, named(QStringLiteral("p1"), Billing{.model = BillingModel::fixed, .amount = 1000}),
                      {work(QStringLiteral("t1"), completed, 3600, std::nullopt),
                       work(QStringLiteral("t2"), open, 0, std::nullopt)},
                      {earningsFiguresEntry(QStringLiteral("e1"), QStringLiteral("t1"),
                                            QStringLiteral("2027-01-02T09:00:00Z"), 3600)});
                // The project's price counts as invoiced by project id, separately from the ids
                // for tasks and entries.
                if (invoiced)
                    in.priorBilledPools = {QStringLiteral("p1")};
                return in;
            };
        };
        QTest::newRow("project price before its invoice")
            << std::function<Inputs()>(pooledPrice(false)) << 0
            << rows({"p1 e=1000.00 b=0.00 u=1000.00 s=3600/0/3600",
                     "  pool:p1 e=1000.00 b=0.00 u=1000.00 s=0/0/0 fixed",
                     "  t1 e=0.00 b=0.00 u=0.00 s=3600/0/3600"});
        QTest::newRow("project price after its invoice")
            << std::function<Inputs()>(pooledPrice(true)) << 0
            << rows({"p1 e=1000.00 b=1000.00 u=0.00 s=3600/0/3600",
                     "  pool:p1 e=1000.00 b=1000.00 u=0.00 s=0/0/0 fixed",
                     "  t1 e=0.00 b=0.00 u=0.00 s=3600/0/3600"});

        // The project "unstarted" has a fixed price of 300, but its sole task is open and has no
        // time. The project "archived" has an hour at 80 on a completed task, the same work as in
        // "done", so its absence can be due to its status alone.
        auto hidden = [] {
            Inputs in;
            const Billing fixed300{.model = BillingModel::fixed, .amount = 300};
            place(in, named(QStringLiteral("unstarted")),
                  {work(QStringLiteral("t1"), open, 0, std::nullopt, fixed300, QStringLiteral("unstarted"))},
                  {});
            place(
                in, named(QStringLiteral("archived"), std::nullopt, ProjectStatus::archived),
                {work(QStringLiteral("t2"), completed, 3600, 80.0, std::nullopt, QStringLiteral("archived"))},
                {});
            place(in, named(QStringLiteral("done"), std::nullopt, ProjectStatus::completed),
                  {work(QStringLiteral("t3"), completed, 3600, 80.0, std::nullopt, QStringLiteral("done"))},
                  {});
            return in;
        };
        QTest::newRow("archived and unstarted projects have no row, a completed one has")
            << std::function<Inputs()>(hidden) << 0
            << rows({"done e=80.00 b=0.00 u=80.00 s=0/0/0", "  t3 e=80.00 b=0.00 u=80.00 s=0/0/0"});

        // The pool's surcharge (50) equals t1's amount: the task row stays first.
        auto ties = [] {
            // The order of insertion is small, pooled, twin. In "pooled", half an hour at 100
            // gives t1 50.00, one hour gives t2 100.00 and the surcharge adds 50.00, so 200.00
            // moves that project to the top. The projects small and twin tie at 100.00 and must
            // keep their order.
            Inputs in;
            place(in, named(QStringLiteral("small")),
                  {work(QStringLiteral("s1"), completed, 3600, 100.0, std::nullopt, QStringLiteral("small"))},
                  {});
            place(in,
                  named(QStringLiteral("pooled"),
                        Billing{.model = BillingModel::hourly, .unit_price = 100, .surcharge = 50}),
                  {work(QStringLiteral("t1"), completed, 1800, std::nullopt, std::nullopt,
                        QStringLiteral("pooled")),
                   work(QStringLiteral("t2"), completed, 3600, std::nullopt, std::nullopt,
                        QStringLiteral("pooled"))},
                  {});
            place(in, named(QStringLiteral("twin")),
                  {work(QStringLiteral("w1"), completed, 3600, 100.0, std::nullopt, QStringLiteral("twin"))},
                  {});
            return in;
        };
        QTest::newRow("equal earnings keep the store's order")
            << std::function<Inputs()>(ties) << 0
            << rows({"pooled e=200.00 b=0.00 u=200.00 s=0/0/0", "  t2 e=100.00 b=0.00 u=100.00 s=0/0/0",
                     "  t1 e=50.00 b=0.00 u=50.00 s=0/0/0", "  pool:pooled e=50.00 b=0.00 u=50.00 s=0/0/0",
                     "small e=100.00 b=0.00 u=100.00 s=0/0/0", "  s1 e=100.00 b=0.00 u=100.00 s=0/0/0",
                     "twin e=100.00 b=0.00 u=100.00 s=0/0/0", "  w1 e=100.00 b=0.00 u=100.00 s=0/0/0"});

        // Neither the task nor the project has a rate, so 5400 seconds at the profile's 60 an hour
        // give 90.00. The entry ended one minute before now, well within a range of one day.
        auto profileRate = [] {
            Inputs in;
            Profile profile;
            profile.default_hourly_rate = 60;
            in.profile = profile;
            place(in, named(QStringLiteral("p1")), {work(QStringLiteral("t1"), completed, 0, std::nullopt)},
                  {earningsFiguresEntry(QStringLiteral("e1"), QStringLiteral("t1"),
                                        QStringLiteral("2027-01-03T09:59:00Z"), 5400)});
            return in;
        };
        QTest::newRow("the profile's rate prices time without a rate")
            << std::function<Inputs()>(profileRate) << 1
            << rows({"p1 e=90.00 b=0.00 u=90.00 s=5400/0/5400", "  t1 e=90.00 b=0.00 u=90.00 s=5400/0/5400"});
    }

    void compute()
    {
        QFETCH(std::function<Inputs()>, inputs);
        QFETCH(int, rangeDays);
        QFETCH(QString, expected);

        // compute() takes no time argument, so the clock has to be set before the call for the
        // cut-offs in the table to hold. The title "extras" does not show up in the text, because
        // describe() prints ids.
        TestClock clock(now);
        const QString shown =
            describe(EarningsFigures::compute(inputs(), rangeDays, QStringLiteral("extras")));
        QCOMPARE(shown, expected);
    }

    // The pool row is the last one here because t1, without entries or an amount of its own, gets
    // no row. Had it an entry, it would sort below the pool row, as in the cases with a project
    // price, and last() would pick the wrong row.
    void poolRowIsTitledByTheCaller()
    {
        TestClock clock(now);
        Inputs in;
        place(in, named(QStringLiteral("p1"), Billing{.model = BillingModel::fixed, .amount = 10}),
              {work(QStringLiteral("t1"), completed, 60, std::nullopt)}, {});
        const auto result = EarningsFigures::compute(in, 0, QStringLiteral("Project price and extras"));
        // A failed comparison leaves the function, so this also guards the index on the next line.
        QCOMPARE(result.size(), 1);
        QCOMPARE(result[0].tasks.last().title, QStringLiteral("Project price and extras"));
    }

    void profileValues_data()
    {
        QTest::addColumn<std::optional<Profile>>("profile");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<double>("rate");

        // The returned optional has the exact type of the first column. Both arguments may be
        // absent independently of the profile itself.
        auto with = [](std::optional<QString> currency, std::optional<double> rate) {
            Profile p;
            p.currency = std::move(currency);
            p.default_hourly_rate = rate;
            return std::optional(p);
        };
        QTest::newRow("no profile") << std::optional<Profile>() << QStringLiteral("EUR") << 0.0;
        QTest::newRow("profile without either")
            << with(std::nullopt, std::nullopt) << QStringLiteral("EUR") << 0.0;
        // The fallbacks to EUR and 0.0 apply to absent values. A value that is present passes
        // through unchanged, even an empty currency or a negative rate.
        QTest::newRow("empty currency stays empty") << with(QString(), -5.0) << QString() << -5.0;
        QTest::newRow("own currency") << with(QStringLiteral("USD"), 75.5) << QStringLiteral("USD") << 75.5;
    }

    void profileValues()
    {
        QFETCH(std::optional<Profile>, profile);
        QFETCH(QString, currency);
        QFETCH(double, rate);
        QCOMPARE(EarningsFigures::currency(profile), currency);
        QCOMPARE(EarningsFigures::defaultRate(profile), rate);
    }

    void cutOffCountsCalendarDaysAcrossSummerTime()
    {
        // The zone is process-wide state, so the value set by initTestCase() is kept for putting
        // back afterwards.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Amsterdam");
        tzset();
        // A week before a Tuesday noon after the clocks went back is the
        // previous Tuesday noon in summer time: 167 hours, not 168.
        const auto from = EarningsFigures::cutOff(
            7, QDateTime::fromString(QStringLiteral("2026-10-27T11:00:00Z"), Qt::ISODate));
        // The zone is restored before the first check, since a failing QVERIFY returns at once and
        // would leave the following slots running in Amsterdam time.
        qputenv("TZ", zone);
        tzset();
        QVERIFY(from);
        // Noon on 27 October is 11:00 UTC in winter time, and noon on 20 October is 10:00 UTC in
        // summer time. Subtracting seven times 24 hours would give 11:00 instead.
        QCOMPARE(from->toUTC(), QDateTime::fromString(QStringLiteral("2026-10-20T10:00:00Z"), Qt::ISODate));
        // A range of zero yields no cut-off at all, which is how all time is expressed.
        QVERIFY(!EarningsFigures::cutOff(0, now));
    }
};

// The class is declared in a source file, so its generated moc code is included after it, where
// the full declaration is visible.
VORNELO_TEST_GUILESS_MAIN(EarningsFiguresTest)
#include "tst_earningsfigures.moc"
