/*
 * Checks the sums behind the earnings totals: open and paid invoice amounts per currency, the
 * amount still to bill, the billed and unbilled percentages, and the limit below which nothing is
 * left to bill. Data slots list inputs with outcomes, and the matching slots call EarningsTotals.
 * The amount to bill is worked out from an account() whose unbilled entries are given directly, so
 * those cases depend on neither a clock nor a range.
 */
#include "PricingTypes.h"
#include "earnings/EarningsTotals.h"
#include "support/TestMain.h"

#include <QTest>

using PricingCases::cents;
using PricingCases::none;
using PricingCases::project;
using PricingCases::task;
using namespace Qt::StringLiterals;
using EarningsFigures::Inputs;

Q_DECLARE_METATYPE(Inputs)

namespace {

// One end time serves all entries, since toBill() takes no range and these cases differ in their
// seconds and owners alone.
TimeEntry earningsTotalsEntry(const QString& id, const QString& taskId, qint64 seconds)
{
    TimeEntry made;
    made.id = id;
    made.task_id = taskId;
    made.ended_at = QStringLiteral("2026-12-31T23:30:00Z");
    made.duration_seconds = seconds;
    return made;
}

// An account whose unbilled time is known: the given projects, each task
// under the project its project_id names.
Inputs account(const QList<Project>& projects, const QList<TaskItem>& tasks, const QList<TimeEntry>& unbilled)
{
    Inputs in;
    in.projects = projects;
    // Grouping follows the task's own project_id, which is why the task of the archived project
    // below has to name "old".
    for (const TaskItem& t : tasks)
        in.tasksByProject[t.project_id].append(t);
    in.unbilledEntries = unbilled;
    return in;
}

} // namespace

class EarningsTotalsTest : public QObject
{
    Q_OBJECT

private slots:
    // Draft and sent invoices together form the open sum, 100 + 200 = 300; paid ones have their
    // own, and voided ones count in neither. The lists of other currencies are expected in
    // alphabetical order, so CHF 5 precedes GBP 10 although the GBP invoice comes first. Codes are
    // matched without regard to case or surrounding blanks: 30 in "eur" and 40 in "EUR" make 70.
    void invoiceAmounts_data()
    {
        QTest::addColumn<QList<Invoice>>("invoices");
        QTest::addColumn<double>("open");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("openBesides");
        QTest::addColumn<QString>("paidBesides");

        auto invoice = [](InvoiceStatus status, double total, const QString& currency = u"EUR"_s) {
            Invoice made;
            made.status = status;
            made.total = total;
            made.currency = currency;
            return made;
        };
        QTest::newRow("none") << QList<Invoice>() << 0.0 << 0.0 << QString() << QString();
        QTest::newRow("one of each status")
            << QList<Invoice>{invoice(InvoiceStatus::draft, 100), invoice(InvoiceStatus::sent, 200),
                              invoice(InvoiceStatus::paid, 300), invoice(InvoiceStatus::voided, 400)}
            << 300.0 << 300.0 << QString() << QString();
        // A voided invoice leaves no trace: both sums are zero and no currency is listed.
        QTest::newRow("only void") << QList<Invoice>{invoice(InvoiceStatus::voided, 50)} << 0.0 << 0.0
                                   << QString() << QString();
        // Totals in other currencies are summed per currency, never into the euros.
        QTest::newRow("other currencies beside the euros")
            << QList<Invoice>{invoice(InvoiceStatus::paid, 300, u"USD"_s),
                              invoice(InvoiceStatus::paid, 40),
                              invoice(InvoiceStatus::paid, 20, u"USD"_s),
                              invoice(InvoiceStatus::sent, 10, u"GBP"_s),
                              invoice(InvoiceStatus::draft, 5, u"CHF"_s),
                              invoice(InvoiceStatus::voided, 99, u"JPY"_s)}
            << 0.0 << 40.0 << u"CHF 5, GBP 10"_s << u"USD 320"_s;
        // Codes as typed are one currency with the profile's code.
        QTest::newRow("codes differing in case and blanks")
            << QList<Invoice>{invoice(InvoiceStatus::paid, 30, u"eur"_s), invoice(InvoiceStatus::paid, 40),
                              invoice(InvoiceStatus::sent, 10, u" Eur "_s),
                              invoice(InvoiceStatus::sent, 5, u"usd"_s),
                              invoice(InvoiceStatus::sent, 6, u"USD "_s)}
            << 10.0 << 70.0 << u"USD 11"_s << QString();
    }

    // What the open and paid tiles show: the profile currency's sum, and the
    // sums in other currencies beside it.
    void invoiceAmounts()
    {
        QFETCH(QList<Invoice>, invoices);
        QFETCH(double, open);
        QFETCH(double, paid);
        QFETCH(QString, openBesides);
        QFETCH(QString, paidBesides);
        const auto amounts = EarningsTotals::invoiceAmounts(invoices);
        QCOMPARE(amounts.open.in(u"EUR"_s), open);
        QCOMPARE(amounts.paid.in(u"EUR"_s), paid);
        // Keeps the order in which the sums arrive, so the comparison covers their sorting too.
        // The default number format drops trailing zeros, hence "USD 320" and not "USD 320.00".
        const auto shown = [](const QList<std::pair<QString, double>>& sums) {
            QStringList parts;
            for (const auto& [currency, amount] : sums)
                parts << currency + u' ' + QString::number(amount);
            return parts.join(u", "_s);
        };
        QCOMPARE(shown(amounts.open.besides(u"EUR"_s)), openBesides);
        QCOMPARE(shown(amounts.paid.besides(u"EUR"_s)), paidBesides);
    }

    void toBill_data()
    {
        QTest::addColumn<Inputs>("inputs");
        QTest::addColumn<double>("expected");

        // Three lines of 0.28 hours at 100 an hour make 84.00 in the first row below.
        const Project hourly = project(100.0);
        // The composer bills hours to the hundredth: 1,000 seconds are 0.28 h, 3,000 seconds 0.83 h.
        QTest::newRow("each task's hours are rounded before the lines are summed")
            << account({hourly}, {task(u"a"_s), task(u"b"_s), task(u"c"_s)},
                       {earningsTotalsEntry(u"e1"_s, u"a"_s, 1000),
                        earningsTotalsEntry(u"e2"_s, u"b"_s, 1000),
                        earningsTotalsEntry(u"e3"_s, u"c"_s, 1000)})
            << 84.0;
        // The same 3,000 seconds on one task are rounded once, to 0.83 hours, and give 83.00.
        // Rounding per entry would give 84.00 here as well.
        QTest::newRow("a task's entries are summed before its line is priced")
            << account({hourly}, {task(u"a"_s)},
                       {earningsTotalsEntry(u"e1"_s, u"a"_s, 1000),
                        earningsTotalsEntry(u"e2"_s, u"a"_s, 1000),
                        earningsTotalsEntry(u"e3"_s, u"a"_s, 1000)})
            << 83.0;

        // The entry on "x" belongs to an archived project and "ghost" matches no task, so two full
        // hours are ignored. What remains is 900 seconds, or 0.25 hours at 100, which is 25.00.
        Project archived = project(100.0, std::nullopt, u"old"_s);
        archived.status = ProjectStatus::archived;
        QTest::newRow("time of archived projects and unknown tasks counts nowhere")
            << account({hourly, archived}, {task(u"a"_s), task(u"x"_s, std::nullopt, std::nullopt, u"old"_s)},
                       {earningsTotalsEntry(u"e1"_s, u"x"_s, 3600),
                        earningsTotalsEntry(u"e2"_s, u"ghost"_s, 3600),
                        earningsTotalsEntry(u"e3"_s, u"a"_s, 900)})
            << 25.0;

        // The 800 and the 40 for materials are charged once, whatever the time on the two tasks:
        // 4200 seconds add nothing to the 840.00.
        const Project fixedPool =
            project(std::nullopt, Billing{.model = BillingModel::fixed, .amount = 800, .materials = 40});
        const Inputs pooled =
            account({fixedPool}, {task(u"a"_s), task(u"b"_s)},
                    {earningsTotalsEntry(u"e1"_s, u"a"_s, 3600), earningsTotalsEntry(u"e2"_s, u"b"_s, 600)});
        QTest::newRow("the project's fixed price and materials, once for its tasks") << pooled << 840.0;
        // Works on a copy that differs in one field, so the two rows show the effect of the
        // earlier invoice alone. Both the price and the materials drop out.
        Inputs pooledBefore = pooled;
        pooledBefore.priorBilledPools = {u"p1"_s};
        QTest::newRow("a project price billed before is not billed again") << pooledBefore << 0.0;

        // One and a half hours at 60 are 90.00, and the surcharge of 25 brings the line to 115.00.
        const Project callOut =
            project(std::nullopt, Billing{.model = BillingModel::hourly, .unit_price = 60, .surcharge = 25});
        const Inputs withSurcharge =
            account({callOut}, {task(u"a"_s)}, {earningsTotalsEntry(u"e1"_s, u"a"_s, 5400)});
        QTest::newRow("hours with the project's surcharge") << withSurcharge << 115.0;
        // Unlike a fixed price, an hourly project stays billable after an invoice: the surcharge
        // is not charged again, but the new 90.00 of time is.
        Inputs surchargeBefore = withSurcharge;
        surchargeBefore.priorBilledPools = {u"p1"_s};
        QTest::newRow("after an invoice only the new hours") << surchargeBefore << 90.0;

        // The task's own 500.00 replaces the project's rate; the hour at 100 is not added to it.
        Inputs ownPrice = account(
            {hourly}, {task(u"a"_s, std::nullopt, Billing{.model = BillingModel::fixed, .amount = 500})},
            {earningsTotalsEntry(u"e1"_s, u"a"_s, 3600)});
        QTest::newRow("a task's own fixed price") << ownPrice << 500.0;
        // The row above already holds its own copy of the inputs, so changing the variable here
        // affects the next row alone.
        ownPrice.priorBilledTasks = {u"a"_s};
        QTest::newRow("a task's own fixed price billed before") << ownPrice << 0.0;

        // The project has no rate and no billing, and neither has the task, which leaves the
        // profile's 70: half an hour gives 35.00.
        Inputs profileRate =
            account({project()}, {task(u"a"_s)}, {earningsTotalsEntry(u"e1"_s, u"a"_s, 1800)});
        Profile profile;
        profile.default_hourly_rate = 70;
        profileRate.profile = profile;
        QTest::newRow("the profile's rate prices time without a rate") << profileRate << 35.0;
    }

    void toBill()
    {
        QFETCH(Inputs, inputs);
        QFETCH(double, expected);
        const std::optional<double> toBill = EarningsTotals::toBill(inputs);
        // The result is optional, so it must be known to hold a value before it is dereferenced
        // below.
        QVERIFY(toBill);
        QCOMPARE(cents(*toBill), cents(expected));
        QCOMPARE(*toBill, expected); // exact to the cent, not merely near it
    }

    // Separates "not known yet" from "nothing to bill": an unset list of unbilled entries gives no
    // amount, while an empty list gives 0.0. A caller that treated both as zero would report an
    // account as fully billed before its time was read.
    void toBillIsUnknownUntilTheUnbilledTimeIsRead()
    {
        Inputs in = account({project(100.0)}, {task(u"a"_s)}, {earningsTotalsEntry(u"e1"_s, u"a"_s, 3600)});
        // account() fills the list even when it is given no entries, so the unread state has to be
        // restored by hand.
        in.unbilledEntries.reset();
        QVERIFY(!EarningsTotals::toBill(in));
        in.unbilledEntries = QList<TimeEntry>();
        QCOMPARE(EarningsTotals::toBill(in), std::optional<double>(0.0));
    }

    // Both percentages are rounded on their own, halves upwards, so they need not add up to 100: 1
    // of 8 is 12.5 and becomes 13, 7 of 8 is 87.5 and becomes 88, together 101. Two zero amounts
    // must give 0 and 0, as there is no total to divide by.
    void split_data()
    {
        QTest::addColumn<double>("billed");
        QTest::addColumn<double>("unbilled");
        QTest::addColumn<int>("billedPercent");
        QTest::addColumn<int>("unbilledPercent");

        QTest::newRow("a third") << 1.0 << 2.0 << 33 << 67;
        QTest::newRow("halves") << 1.0 << 1.0 << 50 << 50;
        QTest::newRow("half a percent rounds up") << 0.5 << 99.5 << 1 << 100;
        QTest::newRow("rounded apart may exceed a hundred") << 1.0 << 7.0 << 13 << 88;
        QTest::newRow("nothing at all") << 0.0 << 0.0 << 0 << 0;
    }

    void split()
    {
        QFETCH(double, billed);
        QFETCH(double, unbilled);
        QFETCH(int, billedPercent);
        QFETCH(int, unbilledPercent);
        const auto split = EarningsTotals::split(billed, unbilled);
        QCOMPARE(split.billedPercent, billedPercent);
        QCOMPARE(split.unbilledPercent, unbilledPercent);
    }

    // The limit is strict: an amount of exactly one cent is not left to bill, and neither is a
    // negative one. The guide's call to action is tested with the same two amounts around that
    // limit.
    void leftToBill_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("left");
        QTest::newRow("two cents") << 0.02 << true;
        QTest::newRow("one cent") << 0.01 << false;
        QTest::newRow("nothing") << 0.0 << false;
        QTest::newRow("negative") << -5.0 << false;
    }

    void leftToBill()
    {
        QFETCH(double, amount);
        QFETCH(bool, left);
        QCOMPARE(EarningsTotals::leftToBill(amount), left);
    }
};

VORNELO_TEST_GUILESS_MAIN(EarningsTotalsTest)
#include "tst_earningstotals.moc"
