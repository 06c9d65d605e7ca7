/*
 * Tests the path from time entries to billing candidates, invoice lines and VAT groups.
 * Earnings::composerTasks filters entries and sums them per task, buildInvoiceLines turns the
 * candidates into lines grouped in units, and computeVat groups those lines by rate. Table cases
 * write each expected line as one text, so a row shows title, quantity, price and task together.
 * The last test runs all three stages on seeded random data and compares the totals in whole
 * cents. The tests share no mutable state, so they can run in any order.
 */
#include "PricingTypes.h"
#include "pricing/Earnings.h"
#include "pricing/InvoiceLines.h"
#include "pricing/Vat.h"
#include "support/TestMain.h"

#include <QRandomGenerator>
#include <QTest>

using Earnings::BuiltLine;
using Earnings::ComposerTask;
using PricingCases::cents;
using PricingCases::none;
using PricingCases::project;
using PricingCases::task;
using Ids = QSet<QString>;

// QTest keeps table columns as QVariant values, so a type used in addColumn and QFETCH has to be
// known to the meta-type system.
Q_DECLARE_METATYPE(Ids)
Q_DECLARE_METATYPE(Earnings::LineLabels)

namespace {

using InvoiceLinesModel = BillingModel;

const QString p1 = QStringLiteral("p1");

// Builds a candidate directly, with no entry ids, so that the line tests can choose the seconds
// themselves and do not depend on composerTasks.
ComposerTask candidate(TaskItem task, std::optional<Project> project, qint64 seconds)
{
    return ComposerTask{std::move(task), std::move(project), seconds, {}};
}

// Takes the end time as text, because the window test needs offsets, fractions of a second and a
// text that is not an ISO date.
TimeEntry invoiceLinesEntry(const QString& id, const QString& taskId, const QString& endedAt, qint64 seconds)
{
    TimeEntry made;
    made.id = id;
    made.task_id = taskId;
    // Matches no project id used in the tests. A candidate that took its project from the entry
    // instead of the task would lose that project and fail the comparison.
    made.project_id = QStringLiteral("entry's own project, never read");
    made.ended_at = endedAt;
    made.duration_seconds = seconds;
    return made;
}

// The switch has no default, so a compiler can warn when a new kind is added without a name here.
// The return after it covers values outside the enumerators.
QString kindName(BuiltLine::Kind kind)
{
    switch (kind) {
    case BuiltLine::Kind::work:
        return QStringLiteral("work");
    case BuiltLine::Kind::fixed:
        return QStringLiteral("fixed");
    case BuiltLine::Kind::perUnit:
        return QStringLiteral("perUnit");
    case BuiltLine::Kind::minCharge:
        return QStringLiteral("minCharge");
    case BuiltLine::Kind::surcharge:
        return QStringLiteral("surcharge");
    case BuiltLine::Kind::materials:
        return QStringLiteral("materials");
    case BuiltLine::Kind::discount:
        return QStringLiteral("discount");
    case BuiltLine::Kind::travel:
        return QStringLiteral("travel");
    }
    return QString();
}

// "kind | title | quantity unit × unit price = amount | task id | description", absent parts as "-".
QString summary(const BuiltLine& line)
{
    // The multi-argument arg() fills all places in one pass, so a title containing a percent sign
    // and a digit is not expanded again. The 'g' format drops trailing zeros, giving "1.5" or "1"
    // for quantities, while money keeps two decimals. A unit brings its own trailing space, so a
    // line without one reads "1 × 500.00".
    return QStringLiteral("%1 | %2 | %3 %4× %5 = %6 | %7 | %8")
        .arg(kindName(line.kind), line.title, QString::number(line.quantity, 'g', 12),
             line.unit ? *line.unit + u' ' : QString(), QString::number(line.unitPrice, 'f', 2),
             QString::number(line.amount, 'f', 2), line.taskId.value_or(QStringLiteral("-")),
             line.description.value_or(QStringLiteral("-")));
}

QStringList summaries(const QList<BuiltLine>& lines)
{
    QStringList texts;
    for (const BuiltLine& line : lines)
        texts.append(summary(line));
    return texts;
}

// Fixes the default hourly rate at 30 and the labels at English; the expected texts in
// lines_data() depend on both. The sets default to empty, which means nothing was billed before
// and nothing is to be billed again.
Earnings::BuildResult build(const QList<ComposerTask>& tasks, const Ids& priorTasks = {},
                            const Ids& priorPools = {}, const Ids& rebill = {}, bool prefixProject = false)
{
    return Earnings::buildInvoiceLines(tasks, 30, priorTasks, priorPools, rebill,
                                       Earnings::LineLabels::interfaceTexts(QStringLiteral("en")),
                                       prefixProject);
}

} // namespace

// QTest runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which supplies its rows. The helpers in the plain private section at the end are not
// slots, so they are not run as tests.
class InvoiceLinesTest : public QObject
{
    Q_OBJECT

private slots:
    // Covers three rules at once: an entry with an unknown task is dropped, a task whose project
    // is not in the map is kept without a project, and an entry id counts once. Roof sums 600 +
    // 1200 = 1800 s, and walls stays at 1800 s although e3 is listed twice.
    void candidatesSumEntriesPerTask()
    {
        const Project site = project(90.0, std::nullopt, p1);
        const TaskItem walls = task(QStringLiteral("walls"), std::nullopt, std::nullopt, p1);
        const TaskItem roof =
            task(QStringLiteral("roof"), std::nullopt, std::nullopt, QStringLiteral("elsewhere"));
        const QHash<QString, TaskItem> tasks{{walls.id, walls}, {roof.id, roof}};
        const QString end = QStringLiteral("2026-03-02T10:00:00Z");
        const QList<TimeEntry> entries{
            invoiceLinesEntry(QStringLiteral("e1"), QStringLiteral("unknown task"), end, 3600),
            invoiceLinesEntry(QStringLiteral("e2"), roof.id, end, 600),
            invoiceLinesEntry(QStringLiteral("e3"), walls.id, end, 1800),
            invoiceLinesEntry(QStringLiteral("e4"), roof.id, end, 1200),
            invoiceLinesEntry(QStringLiteral("e3"), walls.id, end, 1800), // the same entry listed again
        };

        const QList<ComposerTask> candidates =
            Earnings::composerTasks(entries, tasks, {{site.id, site}}, std::nullopt);
        const QList<ComposerTask> expected{
            ComposerTask{roof, std::nullopt, 1800, {QStringLiteral("e2"), QStringLiteral("e4")}},
            ComposerTask{walls, site, 1800, {QStringLiteral("e3")}},
        };
        // List equality also checks the order of the candidates and the order of the entry ids
        // inside each one.
        QCOMPARE(candidates, expected);
    }

    // Follows a repeated entry through to the money: 3600 s + 1800 s is 1.5 h, at 100 an hour 150.
    // Counting the second copy would give 300.
    void entryListedTwiceIsBilledOnce()
    {
        const Project site = project(100.0, std::nullopt, p1);
        const TaskItem walls = task(QStringLiteral("walls"), std::nullopt, std::nullopt, p1);
        const QString end = QStringLiteral("2026-03-02T10:00:00Z");
        const QList<TimeEntry> once{invoiceLinesEntry(QStringLiteral("e1"), walls.id, end, 3600),
                                    invoiceLinesEntry(QStringLiteral("e2"), walls.id, end, 1800)};
        const QList<TimeEntry> twice = once + once;

        const auto subtotalOf = [&](const QList<TimeEntry>& entries) {
            return build(
                       Earnings::composerTasks(entries, {{walls.id, walls}}, {{site.id, site}}, std::nullopt))
                .subtotal;
        };
        QCOMPARE(subtotalOf(once), 150.0);
        QCOMPARE(subtotalOf(twice), 150.0);
    }

    // A window holds its first moment and ends where the next one begins: an
    // entry that ends in the last part of the last second is in it.
    void windowCountsByEndTimeUpToTheNextPeriod()
    {
        // The task has its own rate, so the calls below can pass an empty project map.
        const TaskItem walls = task(QStringLiteral("walls"), 60.0);
        const Earnings::TimeWindow window{QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC),
                                          QDateTime(QDate(2026, 4, 1), QTime(0, 0), Qt::UTC)};
        // The durations are chosen so that each sum tells which entries were counted: 1 + 2 + 4 =
        // 7 can only be the first three. The "offset" entry carries an April date, but 01:00 at
        // +02:00 is 23:00 UTC on 31 March, so it belongs to the window. "after" ends exactly on
        // the upper bound and is left out.
        const QList<TimeEntry> entries{
            invoiceLinesEntry(QStringLiteral("lower"), walls.id, QStringLiteral("2026-03-01T00:00:00Z"), 1),
            invoiceLinesEntry(QStringLiteral("upper"), walls.id, QStringLiteral("2026-03-31T23:59:59.600Z"),
                              2),
            invoiceLinesEntry(QStringLiteral("offset"), walls.id, QStringLiteral("2026-04-01T01:00:00+02:00"),
                              4),
            invoiceLinesEntry(QStringLiteral("before"), walls.id, QStringLiteral("2026-02-28T23:59:59Z"),
                              100),
            invoiceLinesEntry(QStringLiteral("after"), walls.id, QStringLiteral("2026-04-01T00:00:00Z"), 200),
            invoiceLinesEntry(QStringLiteral("unreadable"), walls.id, QStringLiteral("31/03/2026"), 400),
        };
        const QHash<QString, TaskItem> tasks{{walls.id, walls}};

        const QList<ComposerTask> inWindow = Earnings::composerTasks(entries, tasks, {}, window);
        QCOMPARE(inWindow.size(), 1);
        QCOMPARE(inWindow.first().seconds, 7);
        QCOMPARE(inWindow.first().entryIds,
                 (QStringList{QStringLiteral("lower"), QStringLiteral("upper"), QStringLiteral("offset")}));
        // Without a window the end time does not matter, so even the entry with the unreadable
        // date counts: 7 + 100 + 200 + 400 = 707.
        QCOMPARE(Earnings::composerTasks(entries, tasks, {}, std::nullopt).first().seconds, 707);
    }

    // The rows show when a task with no positive time is still a candidate: when the billing that
    // applies is fixed or per unit. The task's own billing goes before the project's, so an hourly
    // task in a fixed project is dropped at 0 s.
    void candidatesWithoutTime_data()
    {
        QTest::addColumn<std::optional<Billing>>("taskBilling");
        QTest::addColumn<std::optional<Billing>>("projectBilling");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("kept");

        // These are declared as std::optional, and the seconds below are written as 0LL, because
        // QTest requires the streamed type to match the column type exactly.
        const std::optional<Billing> fixed = Billing{.model = InvoiceLinesModel::fixed, .amount = 500};
        const std::optional<Billing> perUnit =
            Billing{.model = InvoiceLinesModel::perUnit, .unit_price = 5, .unit_quantity = 3};
        const std::optional<Billing> hourly = Billing{.model = InvoiceLinesModel::hourly, .unit_price = 80};
        const std::optional<Billing> daily = Billing{.model = InvoiceLinesModel::daily, .day_rate = 400};
        // Hides the PricingCases::none imported at the top of the file; the rows need an empty
        // optional of the column's type.
        const std::optional<Billing> none;
        QTest::newRow("own fixed") << fixed << none << 0LL << true;
        QTest::newRow("own per unit, negative sum") << perUnit << none << -60LL << true;
        QTest::newRow("project fixed") << none << fixed << 0LL << true;
        QTest::newRow("own hourly in a fixed project") << hourly << fixed << 0LL << false;
        QTest::newRow("own daily") << daily << none << 0LL << false;
        QTest::newRow("project hourly") << none << hourly << 0LL << false;
        QTest::newRow("no billing anywhere") << none << none << 0LL << false;
        QTest::newRow("hourly with time") << hourly << none << 60LL << true;
    }

    void candidatesWithoutTime()
    {
        QFETCH(std::optional<Billing>, taskBilling);
        QFETCH(std::optional<Billing>, projectBilling);
        QFETCH(qint64, seconds);
        QFETCH(bool, kept);

        // Neither the task nor the project has an hourly rate, so the outcome depends only on the
        // two billings and the seconds.
        const TaskItem t = task(QStringLiteral("t1"), std::nullopt, taskBilling, p1);
        const Project p = project(std::nullopt, projectBilling, p1);
        const QList<TimeEntry> entries{
            invoiceLinesEntry(QStringLiteral("e1"), t.id, QStringLiteral("2026-03-02T10:00:00Z"), seconds)};
        QCOMPARE(Earnings::composerTasks(entries, {{t.id, t}}, {{p.id, p}}, std::nullopt).size(),
                 kept ? 1 : 0);
    }

    // Each row gives the five inputs of build() and then the four expected results. Money that
    // belongs to a task is expected in byTask and money that belongs to a project's pool as a
    // whole in poolExtra, so the two together make the subtotal.
    void lines_data()
    {
        QTest::addColumn<QList<ComposerTask>>("candidates");
        QTest::addColumn<Ids>("priorTasks");
        QTest::addColumn<Ids>("priorPools");
        QTest::addColumn<Ids>("rebill");
        QTest::addColumn<bool>("prefixProject");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<Amounts>("byTask");
        QTest::addColumn<Amounts>("poolExtra");

        const QString t1 = QStringLiteral("t1"), t2 = QStringLiteral("t2"), t3 = QStringLiteral("t3");
        const Project plain = project(std::nullopt, std::nullopt, p1);
        // The task carries its own billing, so it forms a unit by itself even though it has a
        // project.
        const auto own = [&](const QString& id, const Billing& billing, qint64 seconds) {
            return candidate(task(id, std::nullopt, billing, p1), plain, seconds);
        };
        // The task has no billing of its own and takes the project's, so tasks with the same
        // project id end up in one pool.
        const auto pooled = [](const QString& id, const Project& pool, qint64 seconds) {
            return candidate(task(id, std::nullopt, std::nullopt, pool.id), pool, seconds);
        };
        const Billing hourly80{.model = InvoiceLinesModel::hourly, .unit_price = 80};
        const Billing fixedWithExtras{.model = InvoiceLinesModel::fixed,
                                      .amount = 500,
                                      .min_charge = 600,
                                      .surcharge = 35,
                                      .materials = 12.5,
                                      .discount = 20};
        // Here the name stands for an empty id set, used for the three set columns.
        const Ids none;

        QTest::newRow("hourly: 1.5 h at 80")
            << QList{own(t1, hourly80, 5400)} << none << none << none << false
            << QStringList{QStringLiteral("work | Task t1 | 1.5 h × 80.00 = 120.00 | t1 | -")} << 120.0
            << Amounts{{t1, 120}} << Amounts{};
        // 100 s is 0.0277… h, which is rounded to 0.03 h before it is multiplied, giving 3.00.
        // Multiplying first would give 2.78, which does not match the quantity printed on the
        // line.
        QTest::newRow("hourly: amount from the rounded hours")
            << QList{own(t1, Billing{.model = InvoiceLinesModel::hourly, .unit_price = 100}, 100)} << none
            << none << none << false
            << QStringList{QStringLiteral("work | Task t1 | 0.03 h × 100.00 = 3.00 | t1 | -")} << 3.0
            << Amounts{{t1, 3}} << Amounts{};
        // With day_hours left unset, 28800 s / 3600 = 8 h makes exactly one day.
        QTest::newRow("daily: 8 hours are one day")
            << QList{own(t1, Billing{.model = InvoiceLinesModel::daily, .day_rate = 400}, 28800)} << none
            << none << none << false
            << QStringList{QStringLiteral("work | Task t1 | 1 day × 400.00 = 400.00 | t1 | -")} << 400.0
            << Amounts{{t1, 400}} << Amounts{};
        // A day of zero hours cannot be divided by, so the quantity is expected to be 0. The line
        // and the byTask entry stay, unlike an hourly task without time, which leaves neither.
        QTest::newRow("daily: day_hours 0 still makes the line")
            << QList{own(t1, Billing{.model = InvoiceLinesModel::daily, .day_rate = 400, .day_hours = 0},
                         28800)}
            << none << none << none << false
            << QStringList{QStringLiteral("work | Task t1 | 0 day × 400.00 = 0.00 | t1 | -")} << 0.0
            << Amounts{{t1, 0}} << Amounts{};
        // Neither task has billing or a rate. The first takes 90 from its project; the second has
        // no project and falls back to the 30 passed by build().
        QTest::newRow("legacy: the project's rate, else the default")
            << QList{candidate(task(t1, std::nullopt, std::nullopt, p1), project(90.0, std::nullopt, p1),
                               3600),
                     candidate(task(t2, std::nullopt, std::nullopt, p1), std::nullopt, 3600)}
            << none << none << none << false
            << QStringList{QStringLiteral("work | Task t1 | 1 h × 90.00 = 90.00 | t1 | -"),
                           QStringLiteral("work | Task t2 | 1 h × 30.00 = 30.00 | t2 | -")}
            << 120.0 << Amounts{{t1, 90}, {t2, 30}} << Amounts{};
        QTest::newRow("hourly without time: nothing")
            << QList{own(t1, hourly80, 0)} << none << none << none << false << QStringList{} << 0.0
            << Amounts{} << Amounts{};
        // The order of the lines decides the amounts. The minimum compares 600 with the price of
        // 500 alone and adds 100, before the surcharge of 35 and the materials of 12.50 are added.
        // The discount comes last: 600 + 35 + 12.50 - 20 = 627.50.
        QTest::newRow("fixed with every extra, discount amount")
            << QList{own(t1, fixedWithExtras, 0)} << none << none << none << false
            << QStringList{QStringLiteral("fixed | Task t1 | 1 × 500.00 = 500.00 | t1 | -"),
                           QStringLiteral(
                               "minCharge | Task t1 · Minimum charge | 1 × 100.00 = 100.00 | t1 | -"),
                           QStringLiteral("surcharge | Task t1 · Call-out fee | 1 × 35.00 = 35.00 | t1 | -"),
                           QStringLiteral("materials | Task t1 · Materials | 1 × 12.50 = 12.50 | t1 | -"),
                           QStringLiteral("discount | Task t1 · Discount | 1 × -20.00 = -20.00 | t1 | -")}
            << 627.5 << Amounts{{t1, 627.5}} << Amounts{};
        // A fixed price that was billed before still shows its unit price, but at quantity 0, and
        // the extras are left out, so the task adds 0 to the invoice.
        QTest::newRow("follow-up fixed: price at quantity 0, no extras")
            << QList{own(t1, fixedWithExtras, 0)} << Ids{t1} << none << none << false
            << QStringList{QStringLiteral("fixed | Task t1 | 0 × 500.00 = 0.00 | t1 | FOLLOW-UP")} << 0.0
            << Amounts{{t1, 0}} << Amounts{};
        // The rebill set holds unit keys, "task:" plus the id, not bare task ids. It restores
        // quantity 1 and the extras, but the main line is still marked as a follow-up: 500 + 35 =
        // 535.
        QTest::newRow("follow-up fixed billed again")
            << QList{own(t1, Billing{.model = InvoiceLinesModel::fixed, .amount = 500, .surcharge = 35}, 0)}
            << Ids{t1} << none << Ids{QStringLiteral("task:t1")} << false
            << QStringList{QStringLiteral("fixed | Task t1 | 1 × 500.00 = 500.00 | t1 | FOLLOW-UP"),
                           QStringLiteral("surcharge | Task t1 · Call-out fee | 1 × 35.00 = 35.00 | t1 | -")}
            << 535.0 << Amounts{{t1, 535}} << Amounts{};
        // New time is charged again on a follow-up, while the minimum, the surcharge, the
        // materials and a discount in money are not. A percentage discount still applies because
        // it scales with the new time: 100 - 10 = 90 for t1, and t2 keeps its full 100.
        QTest::newRow("follow-up hourly: time and percentage discount only")
            << QList{own(t1,
                         Billing{.model = InvoiceLinesModel::hourly,
                                 .unit_price = 100,
                                 .min_charge = 500,
                                 .surcharge = 35,
                                 .discount = 10,
                                 .discount_is_pct = true},
                         3600),
                     own(t2,
                         Billing{.model = InvoiceLinesModel::hourly,
                                 .unit_price = 100,
                                 .materials = 8,
                                 .discount = 15},
                         3600)}
            << Ids{t1, t2} << none << none << false
            << QStringList{QStringLiteral("work | Task t1 | 1 h × 100.00 = 100.00 | t1 | FOLLOW-UP"),
                           QStringLiteral("discount | Task t1 · Discount 10% | 1 × -10.00 = -10.00 | t1 | -"),
                           QStringLiteral("work | Task t2 | 1 h × 100.00 = 100.00 | t2 | FOLLOW-UP")}
            << 190.0 << Amounts{{t1, 90}, {t2, 100}} << Amounts{};
        // The minimum line holds only the difference, 100 - 80 = 20. Work of 120 is already above
        // the minimum, so that task gets no such line.
        QTest::newRow("minimum: 100 over 80 adds 20, over 120 nothing")
            << QList{own(t1, Billing{.model = InvoiceLinesModel::hourly, .unit_price = 80, .min_charge = 100},
                         3600),
                     own(t2,
                         Billing{.model = InvoiceLinesModel::hourly, .unit_price = 120, .min_charge = 100},
                         3600)}
            << none << none << none << false
            << QStringList{QStringLiteral("work | Task t1 | 1 h × 80.00 = 80.00 | t1 | -"),
                           QStringLiteral(
                               "minCharge | Task t1 · Minimum charge | 1 × 20.00 = 20.00 | t1 | -"),
                           QStringLiteral("work | Task t2 | 1 h × 120.00 = 120.00 | t2 | -")}
            << 220.0 << Amounts{{t1, 100}, {t2, 120}} << Amounts{};
        // A discount of 500 on 60 of work is cut to 60, so a unit's total stops at 0 and does not
        // go negative.
        QTest::newRow("discount capped at the running total")
            << QList{own(t1, Billing{.model = InvoiceLinesModel::hourly, .unit_price = 60, .discount = 500},
                         3600)}
            << none << none << none << false
            << QStringList{QStringLiteral("work | Task t1 | 1 h × 60.00 = 60.00 | t1 | -"),
                           QStringLiteral("discount | Task t1 · Discount | 1 × -60.00 = -60.00 | t1 | -")}
            << 0.0 << Amounts{{t1, 0}} << Amounts{};
        // Ten percent of 0 is 0, and such a discount line is left out, while the fixed line itself
        // is kept even at 0.00.
        QTest::newRow("percentage discount on nothing adds no line")
            << QList{own(t1,
                         Billing{.model = InvoiceLinesModel::fixed,
                                 .amount = 0,
                                 .discount = 10,
                                 .discount_is_pct = true},
                         0)}
            << none << none << none << false
            << QStringList{QStringLiteral("fixed | Task t1 | 1 × 0.00 = 0.00 | t1 | -")} << 0.0
            << Amounts{{t1, 0}} << Amounts{};

        const Project hourlyPool = project(
            std::nullopt, Billing{.model = InvoiceLinesModel::hourly, .unit_price = 80, .surcharge = 25}, p1);
        const Project other = project(std::nullopt, std::nullopt, QStringLiteral("p2"));
        // The pool stands where its first task appears, so t3 moves ahead of t2 although it is
        // listed after it. The surcharge is charged once for the whole pool, 25 and not 50, and
        // has no task id, so it is counted under the project: 40 + 120 + 25 + 50 = 235.
        QTest::newRow("hourly pool: later tasks of the project join it")
            << QList{pooled(t1, hourlyPool, 1800),
                     candidate(task(t2, 50.0, std::nullopt, other.id), other, 3600),
                     pooled(t3, hourlyPool, 5400)}
            << none << none << none << false
            << QStringList{QStringLiteral("work | Task t1 | 0.5 h × 80.00 = 40.00 | t1 | -"),
                           QStringLiteral("work | Task t3 | 1.5 h × 80.00 = 120.00 | t3 | -"),
                           QStringLiteral("surcharge | Call-out fee | 1 × 25.00 = 25.00 | - | -"),
                           QStringLiteral("work | Task t2 | 1 h × 50.00 = 50.00 | t2 | -")}
            << 235.0 << Amounts{{t1, 40}, {t3, 120}, {t2, 50}} << Amounts{{p1, 25}};
        // When the pool's billing has no unit price, each member uses its own rate first, 50 for
        // t1, and then the project's, 70 for t2. The pool still gets an entry of 0 in poolExtra
        // although it has no extras.
        QTest::newRow("hourly pool without price: each task at its own rate")
            << QList{candidate(task(t1, 50.0, std::nullopt, p1),
                               project(70.0, Billing{.model = InvoiceLinesModel::hourly}, p1), 3600),
                     candidate(task(t2, std::nullopt, std::nullopt, p1),
                               project(70.0, Billing{.model = InvoiceLinesModel::hourly}, p1), 3600)}
            << none << none << none << false
            << QStringList{QStringLiteral("work | Task t1 | 1 h × 50.00 = 50.00 | t1 | -"),
                           QStringLiteral("work | Task t2 | 1 h × 70.00 = 70.00 | t2 | -")}
            << 120.0 << Amounts{{t1, 50}, {t2, 70}} << Amounts{{p1, 0}};

        const Project fixedPool =
            project(std::nullopt, Billing{.model = InvoiceLinesModel::fixed, .amount = 500}, p1);
        // The tasks are listed as t2, t3, t1 to show that the line goes to the smallest id and not
        // to the first in the list. The price belongs to the project, so each member has 0 in
        // byTask and the 500 is in poolExtra.
        QTest::newRow("fixed pool: one line on the smallest task id")
            << QList{pooled(t2, fixedPool, 3600), pooled(t3, fixedPool, 0), pooled(t1, fixedPool, 60)} << none
            << none << none << false
            << QStringList{QStringLiteral("fixed | Project p1 · fixed price | 1 × 500.00 = 500.00 | t1 | -")}
            << 500.0 << Amounts{{t1, 0}, {t2, 0}, {t3, 0}} << Amounts{{p1, 500}};
        // A pool is recognised as billed before by its project id in priorPools. It then follows
        // the same rule as a single fixed task: the price is shown at quantity 0.
        QTest::newRow("fixed pool billed before")
            << QList{pooled(t1, fixedPool, 3600)} << none << Ids{p1} << none << false
            << QStringList{QStringLiteral(
                   "fixed | Project p1 · fixed price | 0 × 500.00 = 0.00 | t1 | FOLLOW-UP")}
            << 0.0 << Amounts{{t1, 0}} << Amounts{{p1, 0}};
        const Project perUnitPool = project(std::nullopt,
                                            Billing{.model = InvoiceLinesModel::perUnit,
                                                    .unit_label = QString(),
                                                    .unit_price = 12.5,
                                                    .unit_quantity = 3,
                                                    .vat_rate = 0.09},
                                            p1);
        // The quantity comes from the billing, not from time: 3 × 12.50 = 37.50 with 0 s on both
        // tasks. The two spaces in the expected text come from summary(), which adds a space after
        // a unit that is present.
        QTest::newRow("per-unit pool with an empty unit label")
            << QList{pooled(t2, perUnitPool, 0), pooled(t1, perUnitPool, 0)} << none << none << none << false
            << QStringList{QStringLiteral("perUnit | Project p1 | 3  × 12.50 = 37.50 | t1 | -")} << 37.5
            << Amounts{{t1, 0}, {t2, 0}} << Amounts{{p1, 37.5}};

        // The project gets the same name as the title of task t1. The lambda is called on the
        // spot, so the project can be changed while it is built and still be const afterwards.
        const Project sameName = [&] {
            Project named = project(60.0, std::nullopt, p1);
            named.name = QStringLiteral("Task t1");
            return named;
        }();
        const Billing labelled{.model = InvoiceLinesModel::hourly,
                               .unit_price = 60,
                               .surcharge = 10,
                               .surcharge_label = QString()};
        // A prefix equal to the title would read "Task t1 · Task t1", so it is left out there.
        // Extras build on the title of their main line and therefore carry the same prefix or
        // none.
        QTest::newRow("project prefix: bare title when the names match")
            << QList{candidate(task(t1, std::nullopt, labelled, p1), sameName, 3600),
                     candidate(task(t2, std::nullopt, labelled, p1), project(60.0, std::nullopt, p1), 3600)}
            << none << none << none << true
            << QStringList{QStringLiteral("work | Task t1 | 1 h × 60.00 = 60.00 | t1 | -"),
                           QStringLiteral("surcharge | Task t1 · Call-out fee | 1 × 10.00 = 10.00 | t1 | -"),
                           QStringLiteral("work | Project p1 · Task t2 | 1 h × 60.00 = 60.00 | t2 | -"),
                           QStringLiteral("surcharge | Project p1 · Task t2 · Call-out fee | 1 × 10.00 = "
                                          "10.00 | t2 | -")}
            << 140.0 << Amounts{{t1, 70}, {t2, 70}} << Amounts{};
        // A pool's surcharge has no task title to build on, so with the prefix on it starts with
        // the project name alone.
        QTest::newRow("project prefix on a pool's extras")
            << QList{pooled(t1, hourlyPool, 3600)} << none << none << none << true
            << QStringList{QStringLiteral("work | Project p1 · Task t1 | 1 h × 80.00 = 80.00 | t1 | -"),
                           QStringLiteral(
                               "surcharge | Project p1 · Call-out fee | 1 × 25.00 = 25.00 | - | -")}
            << 105.0 << Amounts{{t1, 80}} << Amounts{{p1, 25}};
        QTest::newRow("no candidates") << QList<ComposerTask>{} << none << none << none << true
                                       << QStringList{} << 0.0 << Amounts{} << Amounts{};
    }

    // QCOMPARE leaves the test at the first mismatch, so the line texts are compared first: they
    // say more about a failure than a wrong subtotal does.
    void lines()
    {
        QFETCH(QList<ComposerTask>, candidates);
        QFETCH(Ids, priorTasks);
        QFETCH(Ids, priorPools);
        QFETCH(Ids, rebill);
        QFETCH(bool, prefixProject);
        QFETCH(QStringList, lines);
        QFETCH(double, subtotal);
        QFETCH(Amounts, byTask);
        QFETCH(Amounts, poolExtra);

        const Earnings::BuildResult result = build(candidates, priorTasks, priorPools, rebill, prefixProject);
        QCOMPARE(summaries(result.lines), lines);
        QCOMPARE(result.subtotal, subtotal);
        QCOMPARE(result.byTask, byTask);
        QCOMPARE(result.poolExtraByProject, poolExtra);
    }

    // Task b stands between a and c but has its own billing, so it becomes a separate unit, and a
    // and c share the pool. Only c is passed as billed before.
    void unitsCarryKeysFlagsAndVat()
    {
        const Project pool =
            project(std::nullopt,
                    Billing{.model = InvoiceLinesModel::hourly, .unit_price = 80, .vat_rate = 0.21}, p1);
        const Billing ownFixed{
            .model = InvoiceLinesModel::fixed, .amount = 300, .surcharge = 20, .vat_rate = 0.09};
        const QList<ComposerTask> candidates{
            candidate(task(QStringLiteral("a"), std::nullopt, std::nullopt, p1), pool, 3600),
            candidate(task(QStringLiteral("b"), std::nullopt, ownFixed, p1), pool, 0),
            candidate(task(QStringLiteral("c"), std::nullopt, std::nullopt, p1), pool, 1800),
        };
        const Earnings::BuildResult result = build(candidates, {QStringLiteral("c")}, {}, {}, false);

        QCOMPARE(result.units.size(), 2);
        const Earnings::BuiltUnit& pooled = result.units.at(0);
        QCOMPARE(pooled.key, QStringLiteral("pool:p1"));
        QCOMPARE(pooled.kind, Earnings::UnitKind::pool);
        QCOMPARE(pooled.projectName, QStringLiteral("Project p1"));
        QCOMPARE(pooled.taskIds, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        QCOMPARE(pooled.billing, *pool.billing);
        QVERIFY(pooled.followUp); // one member was billed before
        // The pool is a follow-up and its billing sets no extras, so both flags are expected to be
        // false. Unit b below is new and has a surcharge, and both are true.
        QVERIFY(!pooled.oneOffs);
        QVERIFY(!pooled.hasOneOffs);
        // a and c together have 1 h + 0.5 h at 80, which is 80 + 40 = 120.
        QCOMPARE(pooled.total, 120.0);

        const Earnings::BuiltUnit& fixed = result.units.at(1);
        QCOMPARE(fixed.key, QStringLiteral("task:b"));
        QCOMPARE(fixed.kind, Earnings::UnitKind::own);
        QVERIFY(!fixed.followUp);
        QVERIFY(fixed.oneOffs);
        QVERIFY(fixed.hasOneOffs);
        QCOMPARE(fixed.total, 320.0);
        // The surcharge line has to carry the unit key and VAT rate of its billing just as the
        // fixed line does, because VAT is computed from the lines alone.
        for (const BuiltLine& line : fixed.lines) {
            QCOMPARE(line.unitKey, QStringLiteral("task:b"));
            QCOMPARE(line.vatRate, std::optional(0.09));
        }
        // The flat list is the units' lines put one after the other in unit order.
        QCOMPARE(result.lines, pooled.lines + fixed.lines);
    }

    // The words are matched by position, so their order must stay the same as the field order in
    // lineLabels().
    void lineLabels_data()
    {
        QTest::addColumn<Earnings::LineLabels>("labels");
        QTest::addColumn<QStringList>("words");

        QTest::newRow("English interface")
            << Earnings::LineLabels::interfaceTexts(QStringLiteral("en")) << QStringList{u"h"_qs,
                                                                                         u"day"_qs,
                                                                                         u"unit"_qs,
                                                                                         u"fixed price"_qs,
                                                                                         u"Minimum charge"_qs,
                                                                                         u"Call-out fee"_qs,
                                                                                         u"Materials"_qs,
                                                                                         u"Discount"_qs,
                                                                                         u"FOLLOW-UP"_qs};
        QTest::newRow("store's fixed Dutch")
            << Earnings::LineLabels::fixedDutch()
            << QStringList{u"h"_qs,           u"dag"_qs,           u"stuk"_qs,
                           u"vaste prijs"_qs, u"Minimumtarief"_qs, u"Voorrijkosten"_qs,
                           u"Materiaal"_qs,   u"Korting"_qs,       u"VERVOLG"_qs};
    }

    void lineLabels()
    {
        QFETCH(Earnings::LineLabels, labels);
        QFETCH(QStringList, words);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QStringList{labels.hours, labels.days, labels.units, labels.fixedPrice, labels.minCharge,
                              labels.surcharge, labels.materials, labels.discount, labels.followUp}),
                 words);
    }

    // Random projects, tasks and entries: every figure adds up to the cent.
    void totalsAddUpLineByLine()
    {
        // The fixed seed makes each run produce the same 300 worlds, so a failure can be repeated.
        // Adding, removing or moving a random draw changes all the cases after it.
        QRandomGenerator random(20260313);
        for (int round = 0; round < 300; ++round) {
            const World world = randomWorld(random);
            const QList<ComposerTask> candidates =
                Earnings::composerTasks(world.entries, world.tasks, world.projects, std::nullopt);
            Ids prior, rebill;
            // Prior and rebill are drawn independently, so a task can be marked for billing again
            // without having been billed before. No pool keys are put in either set.
            for (const ComposerTask& c : candidates) {
                if (random.bounded(4) == 0)
                    prior.insert(c.task.id);
                if (random.bounded(3) == 0)
                    rebill.insert(QStringLiteral("task:") + c.task.id);
            }
            const Earnings::BuildResult result = build(candidates, prior, {}, rebill, random.bounded(2) == 1);

            // The sums are kept in whole cents, so that adding many doubles does not build up a
            // rounding error that would hide or fake a difference.
            qint64 lineCents = 0;
            for (const BuiltLine& line : result.lines) {
                // Each amount must already be rounded to the cent; otherwise converting it to
                // cents would itself change the sum.
                QCOMPARE(line.amount, round2(line.amount));
                lineCents += cents(line.amount);
            }
            QCOMPARE(cents(result.subtotal), lineCents);
            qint64 unitCents = 0;
            // Checks each unit against its own lines and then all units together against the flat
            // list, so a line missing from the units or counted twice shows up.
            for (const Earnings::BuiltUnit& unit : result.units) {
                qint64 own = 0;
                for (const BuiltLine& line : unit.lines)
                    own += cents(line.amount);
                QCOMPARE(cents(unit.total), own);
                unitCents += own;
            }
            QCOMPARE(unitCents, lineCents);
            // The split by task and by project pool must cover the same money as the lines, with
            // nothing counted in both.
            qint64 moneyCents = 0;
            for (double amount : result.byTask)
                moneyCents += cents(amount);
            for (double amount : result.poolExtraByProject)
                moneyCents += cents(amount);
            QCOMPARE(moneyCents, lineCents);

            const Earnings::VatResult vat = Earnings::computeVat(result.lines, std::nullopt, 21.0);
            qint64 baseCents = 0, vatCents = 0;
            for (const Earnings::VatGroup& group : vat.groups) {
                // VAT is rounded once per group and not per line: a base of 10.10 at 21 percent
                // gives 2.121, so 2.12. Here percent is out of 100, while the rates in Billing are
                // fractions such as 0.21.
                QCOMPARE(group.amount, round2(group.percent * group.base / 100));
                baseCents += cents(group.base);
                vatCents += cents(group.amount);
            }
            QCOMPARE(baseCents, lineCents);
            // The total VAT must be the sum of the rounded group amounts, so that the figures
            // shown per rate add up to it.
            QCOMPARE(cents(vat.vatAmount), vatCents);

            // Listing all entries twice must give the same candidates, with the same order,
            // seconds and entry ids, because repeated ids are counted once.
            const QList<TimeEntry> doubled = world.entries + world.entries;
            QCOMPARE(Earnings::composerTasks(doubled, world.tasks, world.projects, std::nullopt), candidates);
        }
    }

private:
    // The maps are keyed by id in the form composerTasks takes. Entries point to tasks and tasks
    // to projects by id only, and a task may name a project that is not in the map.
    struct World
    {
        QHash<QString, Project> projects;
        QHash<QString, TaskItem> tasks;
        QList<TimeEntry> entries;
    };

    // Gives no billing in one case out of three, so that rates and the default also get used.
    // Fields are filled whatever the model is, which also checks that values meant for another
    // model do not disturb the totals.
    static std::optional<Billing> randomBilling(QRandomGenerator& random)
    {
        // Draws whole cents, so money(150) lies between 0.00 and 149.99.
        const auto money = [&random](int upTo) { return random.bounded(upTo * 100) / 100.0; };
        // Keeps the value in one case out of three. The value is drawn before this call decides,
        // so the generator advances by the same number of calls either way.
        const auto maybe = [&random](std::optional<double> value) {
            return random.bounded(3) == 0 ? value : std::nullopt;
        };
        if (random.bounded(3) == 0)
            return std::nullopt;
        Billing billing;
        // The cast relies on BillingModel having enumerators for the values 0 to 3; a model added
        // beyond that would not be drawn until the bound is raised.
        billing.model = BillingModel(random.bounded(4));
        billing.unit_price = maybe(money(150));
        // Raises the share of hourly billings with a price from one third to two thirds. The rest
        // have none and go through the fallback to the task's or project's rate.
        if (billing.model == InvoiceLinesModel::hourly && random.bounded(2) == 0)
            billing.unit_price = money(150);
        // Quarter steps from 0 to 9.75, so that fractional quantities times a price in cents need
        // rounding.
        billing.unit_quantity = maybe(random.bounded(40) / 4.0);
        billing.amount = money(2000);
        billing.day_rate = money(800);
        // Whole hours from 0 to 12; 0 is included on purpose of the rule that such a day still
        // makes a line.
        billing.day_hours = maybe(double(random.bounded(13)));
        billing.min_charge = maybe(money(300));
        // The range runs from -10.00 to 49.99, so negative surcharges are part of the totals being
        // checked.
        billing.surcharge = maybe(money(60) - 10);
        billing.materials = maybe(money(90));
        billing.discount = maybe(money(40));
        // The same number, below 40, is read either as a percentage or as an amount of money.
        billing.discount_is_pct = random.bounded(2) == 0;
        const std::optional<double> rates[] = {std::nullopt, 0.21, 0.09, 0.0, 0.055};
        billing.vat_rate = rates[random.bounded(5)];
        return billing;
    }

    // Ids are numbered p0, t0, e0 and so on, so they are unique within a world and a repeated
    // entry only occurs where the test doubles the list.
    static World randomWorld(QRandomGenerator& random)
    {
        World world;
        const int projectCount = 1 + random.bounded(4);
        for (int p = 0; p < projectCount; ++p) {
            Project made =
                project(random.bounded(3) == 0 ? std::nullopt : std::optional(double(random.bounded(120))),
                        randomBilling(random), QStringLiteral("p%1").arg(p));
            world.projects.insert(made.id, made);
        }
        const int taskCount = 1 + random.bounded(12);
        for (int t = 0; t < taskCount; ++t) {
            // The upper value is one past the last project: with two projects, p0 and p1, a task
            // may name p2 and then becomes a candidate without a project.
            const QString projectId =
                QStringLiteral("p%1").arg(random.bounded(projectCount + 1)); // one unknown
            TaskItem made =
                task(QStringLiteral("t%1").arg(t),
                     random.bounded(2) == 0 ? std::nullopt : std::optional(random.bounded(9000) / 100.0),
                     random.bounded(2) == 0 ? randomBilling(random) : std::nullopt, projectId);
            world.tasks.insert(made.id, made);
        }
        // Between 0 and 39 entries, so a world without any candidates is possible and must give
        // totals of 0.
        const int entryCount = random.bounded(40);
        for (int e = 0; e < entryCount; ++e) {
            // The seconds run from -100 to 19899, so a task's sum can be zero or negative. Each
            // entry names an existing task, since unknown tasks are tested separately.
            world.entries.append(invoiceLinesEntry(
                QStringLiteral("e%1").arg(e), QStringLiteral("t%1").arg(random.bounded(taskCount)),
                QStringLiteral("2026-03-02T10:00:00Z"), random.bounded(20000) - 100));
        }
        return world;
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so moc's output has to
// be included here, after the class definition.
VORNELO_TEST_GUILESS_MAIN(InvoiceLinesTest)
#include "tst_invoicelines.moc"
