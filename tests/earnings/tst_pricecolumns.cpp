/*
 * Table-driven checks of the functions that turn a price from an editor into the billing,
 * hourly_rate and total_price columns of a project or task, plus one check of the JSON they
 * become. Qt Test runs a slot once per row of the slot named after it with _data, so the column
 * names and types in both must agree. Two kinds of empty matter throughout: an empty optional as
 * expected value means that nothing is written, while a PriceColumns whose members are all empty
 * is a write that clears the three columns. No server is involved, since values are compared
 * directly.
 */
#include "PricingTypes.h"
#include "pricing/PriceColumns.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>

using Earnings::PriceColumns;
using Earnings::ProjectBillingWrite;
using PricingCases::infinity;
using PricingCases::none;
using PricingCases::notANumber;
using PricingCases::project;
using PricingCases::task;

// Makes the type known to Qt's metatype system, which the test tables use to carry it. The macro
// has to stand outside any namespace, hence its place above the anonymous one.
Q_DECLARE_METATYPE(PriceColumns)

namespace {

using PriceColumnsModel = BillingModel;

// Passes the price on unchanged, including 0, negative and NaN, so the same helper can build raw
// input as well as the cleaned result. An empty price gives an hourly billing that has a model and
// nothing else.
Billing hourlyAt(std::optional<double> price)
{
    return Billing{.model = PriceColumnsModel::hourly, .unit_price = price};
}

// The amount is set in every case, so fixedAt(0) is a billing with amount 0, not one without an
// amount.
Billing fixedAt(double amount)
{
    return Billing{.model = PriceColumnsModel::fixed, .amount = amount};
}

// Takes the plain rate and the billing separately so that a row can let them disagree, as
// taskWith(40.0, hourlyAt(90)) does to show which of the two counts.
TaskItem taskWith(std::optional<double> hourlyRate, std::optional<Billing> billing)
{
    return task(QStringLiteral("t1"), hourlyRate, std::move(billing));
}

// A typed empty value, because the table checks the type of what is streamed into a column and a
// bare std::nullopt has a type of its own.
const std::optional<PriceColumns> noWrite;

} // namespace

class PriceColumnsTest : public QObject
{
    Q_OBJECT

private slots:
    // Only an hourly price is cleaned: 0, negative, NaN and infinite all become an absent price,
    // while the model stays hourly.
    void cleanBilling_data()
    {
        QTest::addColumn<Billing>("billing");
        QTest::addColumn<Billing>("expected");

        const Billing bare = hourlyAt(std::nullopt);
        QTest::newRow("hourly price 0") << hourlyAt(0.0) << bare;
        QTest::newRow("hourly price -5") << hourlyAt(-5.0) << bare;
        QTest::newRow("hourly price NaN") << hourlyAt(notANumber) << bare;
        QTest::newRow("hourly price infinite") << hourlyAt(infinity) << bare;
        QTest::newRow("hourly price unset") << bare << bare;
        // The surcharge of 0 stays in the result. Treating zero extras as unset belongs to the
        // comparison in projectBillingWrite, not to the cleaning.
        QTest::newRow("hourly price kept with its extras")
            << Billing{.model = PriceColumnsModel::hourly, .unit_price = 80, .surcharge = 0}
            << Billing{.model = PriceColumnsModel::hourly, .unit_price = 80, .surcharge = 0};
        // Outside the hourly model a zero is kept, here as the amount and in the next row as the
        // unit price.
        QTest::newRow("fixed amount 0 untouched") << fixedAt(0) << fixedAt(0);
        QTest::newRow("per unit price 0 untouched")
            << Billing{.model = PriceColumnsModel::perUnit, .unit_price = 0}
            << Billing{.model = PriceColumnsModel::perUnit, .unit_price = 0};
    }

    void cleanBilling()
    {
        QFETCH(Billing, billing);
        QFETCH(Billing, expected);
        QCOMPARE(Earnings::cleanBilling(billing), expected);
    }

    // A write is expected only if the two billings differ in meaning, not merely in which fields
    // are set. The result then holds the cleaned current billing and the plain hourly rate that
    // goes with it.
    void projectBillingWrite_data()
    {
        QTest::addColumn<std::optional<Billing>>("loaded");
        QTest::addColumn<Billing>("current");
        QTest::addColumn<std::optional<ProjectBillingWrite>>("expected");

        // Hides the none() helper inside this function, whose empty value has the type optional
        // double and would not fit the expected column.
        const std::optional<ProjectBillingWrite> none;
        const Billing daily{.model = PriceColumnsModel::daily, .day_rate = 400};
        // A field-by-field comparison would see a difference here, because one side has no
        // day_hours and the other has 8. Both mean the same day, so opening and saving the editor
        // must not cause a write.
        QTest::newRow("day_hours 8 means unset")
            << std::optional(daily)
            << Billing{.model = PriceColumnsModel::daily, .day_rate = 400, .day_hours = 8} << none;
        QTest::newRow("empty unit label means none")
            << std::optional(Billing{.model = PriceColumnsModel::perUnit, .unit_price = 5})
            << Billing{.model = PriceColumnsModel::perUnit, .unit_label = QString(), .unit_price = 5} << none;
        QTest::newRow("percentage false means unset")
            << std::optional(Billing{.model = PriceColumnsModel::fixed, .amount = 500, .discount = 10})
            << Billing{.model = PriceColumnsModel::fixed,
                       .amount = 500,
                       .discount = 10,
                       .discount_is_pct = false}
            << none;
        // Negative zero is among the extras as well and has to count as zero too.
        QTest::newRow("zero extras mean unset") << std::optional(hourlyAt(60))
                                                << Billing{.model = PriceColumnsModel::hourly,
                                                           .unit_price = 60,
                                                           .min_charge = 0,
                                                           .surcharge = -0.0,
                                                           .materials = 0}
                                                << none;
        // The 0 is cleaned to an absent price before the comparison, which makes both sides equal.
        QTest::newRow("hourly price 0 against none")
            << std::optional(hourlyAt(std::nullopt)) << hourlyAt(0) << none;
        // Cleaning turns the 0 into no price, which differs from the loaded 60, so the write
        // carries a bare hourly billing and an empty rate.
        QTest::newRow("hourly price cleared")
            << std::optional(hourlyAt(60)) << hourlyAt(0)
            << std::optional(ProjectBillingWrite{hourlyAt(std::nullopt), std::nullopt});
        QTest::newRow("hourly price changed") << std::optional(hourlyAt(60)) << hourlyAt(75)
                                              << std::optional(ProjectBillingWrite{hourlyAt(75), 75.0});
        // The second member is the plain hourly rate, empty for a model other than hourly. Were
        // the old 60 left in place, the column would contradict the fixed billing.
        QTest::newRow("switched to fixed loses the plain rate")
            << std::optional(hourlyAt(60)) << fixedAt(1200)
            << std::optional(ProjectBillingWrite{fixedAt(1200), std::nullopt});
        QTest::newRow("VAT changed")
            << std::optional(Billing{.model = PriceColumnsModel::fixed, .amount = 500, .vat_rate = 0.21})
            << Billing{.model = PriceColumnsModel::fixed, .amount = 500, .vat_rate = 0.09}
            << std::optional(ProjectBillingWrite{
                   Billing{.model = PriceColumnsModel::fixed, .amount = 500, .vat_rate = 0.09},
                   std::nullopt});
        // Without a loaded billing there is nothing to compare with, so the current one is written
        // with its rate of 60.
        QTest::newRow("nothing loaded always writes")
            << std::optional<Billing>() << hourlyAt(60)
            << std::optional(ProjectBillingWrite{hourlyAt(60), 60.0});
    }

    void projectBillingWrite()
    {
        QFETCH(std::optional<Billing>, loaded);
        QFETCH(Billing, current);
        QFETCH(std::optional<ProjectBillingWrite>, expected);
        QCOMPARE(Earnings::projectBillingWrite(loaded, current), expected);
    }

    // The billing shown in the editor comes from the first source that is there: the project's own
    // billing, its plain rate, the fallback rate passed as second argument, and last a price of 0.
    void editorBilling()
    {
        const Billing own = fixedAt(900);
        QCOMPARE(Earnings::editorBilling(project(70.0, own), 50.0), own);
        QCOMPARE(Earnings::editorBilling(project(70.0), 50.0), hourlyAt(70));
        // A stored rate of 0 counts as present, so the fallback of 50 is not used.
        QCOMPARE(Earnings::editorBilling(project(0.0), 50.0), hourlyAt(0));
        QCOMPARE(Earnings::editorBilling(project(), 50.0), hourlyAt(50));
        // The last resort is a price of 0, not an absent one; hourlyAt(std::nullopt) would not
        // compare equal.
        QCOMPARE(Earnings::editorBilling(project(), std::nullopt), hourlyAt(0));
    }

    // Each row feeds one rate and one fixed total to both the project and the task function. They
    // differ only where the rate wins: a project keeps just the plain rate, whereas a task also
    // gets an own hourly billing.
    void priceColumns_data()
    {
        QTest::addColumn<std::optional<double>>("rate");
        QTest::addColumn<std::optional<double>>("fixed");
        QTest::addColumn<PriceColumns>("project");
        QTest::addColumn<PriceColumns>("task");

        // The total appears twice, as the amount of the billing and in total_price, while the
        // hourly rate is dropped.
        const PriceColumns fixed1200{fixedAt(1200), std::nullopt, 1200.0};
        QTest::newRow("rate only") << std::optional(75.0) << none()
                                   << PriceColumns{std::nullopt, 75.0, std::nullopt}
                                   << PriceColumns{hourlyAt(75), 75.0, std::nullopt};
        QTest::newRow("fixed wins over rate")
            << std::optional(75.0) << std::optional(1200.0) << fixed1200 << fixed1200;
        QTest::newRow("fixed 0 is ignored")
            << std::optional(75.0) << std::optional(0.0) << PriceColumns{std::nullopt, 75.0, std::nullopt}
            << PriceColumns{hourlyAt(75), 75.0, std::nullopt};
        QTest::newRow("fixed NaN is ignored")
            << none() << std::optional(notANumber) << PriceColumns{} << PriceColumns{};
        // Both inputs are unusable for different reasons, so neither can stand in for the other
        // and all columns stay empty.
        QTest::newRow("negative and infinite are no price")
            << std::optional(-5.0) << std::optional(infinity) << PriceColumns{} << PriceColumns{};
    }

    // The fetched project and task are expected columns and hide the imported helpers of the same
    // names in this body.
    void priceColumns()
    {
        QFETCH(std::optional<double>, rate);
        QFETCH(std::optional<double>, fixed);
        QFETCH(PriceColumns, project);
        QFETCH(PriceColumns, task);
        QCOMPARE(Earnings::projectPriceColumns(rate, fixed), project);
        QCOMPARE(Earnings::taskPriceColumns(rate, fixed), task);
    }

    void taskBillingWrite_data()
    {
        QTest::addColumn<TaskItem>("task");
        QTest::addColumn<std::optional<Billing>>("billing");
        QTest::addColumn<std::optional<PriceColumns>>("expected");

        // Unlike projectBillingWrite, a given billing is not compared with the stored one: 60 over
        // 60 still yields a write.
        QTest::newRow("the same billing is written again")
            << taskWith(60.0, hourlyAt(60)) << std::optional(hourlyAt(60))
            << std::optional(PriceColumns{hourlyAt(60), 60.0, std::nullopt});
        // The price is cleaned first, so -5 reaches neither the billing nor the rate column.
        QTest::newRow("hourly without a usable price: no rate")
            << taskWith(std::nullopt, std::nullopt) << std::optional(hourlyAt(-5))
            << std::optional(PriceColumns{hourlyAt(std::nullopt), std::nullopt, std::nullopt});
        // The 300 lives in the billing alone. This differs from taskPriceColumns, which also fills
        // total_price for a fixed price.
        QTest::newRow("fixed: no rate, no total")
            << taskWith(60.0, std::nullopt) << std::optional(fixedAt(300))
            << std::optional(PriceColumns{fixedAt(300), std::nullopt, std::nullopt});
        QTest::newRow("removing a billing clears all three")
            << taskWith(60.0, hourlyAt(60)) << std::optional<Billing>() << std::optional(PriceColumns{});
        // The plain rate of 60 is no billing, so there is nothing to remove and the rate must
        // survive.
        QTest::newRow("removing a billing that is not there")
            << taskWith(60.0, std::nullopt) << std::optional<Billing>() << noWrite;
    }

    void taskBillingWrite()
    {
        QFETCH(TaskItem, task);
        QFETCH(std::optional<Billing>, billing);
        QFETCH(std::optional<PriceColumns>, expected);
        QCOMPARE(Earnings::taskBillingWrite(task, billing), expected);
    }

    // Two answers about one task: whether an hourly rate field makes sense for it, and which rate
    // is its own. An own billing decides both; the plain rate counts only without one.
    void ownRate_data()
    {
        QTest::addColumn<TaskItem>("task");
        QTest::addColumn<bool>("fieldApplies");
        QTest::addColumn<std::optional<double>>("ownRate");

        QTest::newRow("plain rate") << taskWith(60.0, std::nullopt) << true << std::optional(60.0);
        // The field still applies, but a rate of 0 is no rate.
        QTest::newRow("plain rate 0") << taskWith(0.0, std::nullopt) << true << none();
        QTest::newRow("no rate at all") << taskWith(std::nullopt, std::nullopt) << true << none();
        QTest::newRow("own hourly billing") << taskWith(40.0, hourlyAt(90)) << true << std::optional(90.0);
        // Falling back to the 40 would show a rate that the billing does not use.
        QTest::newRow("own hourly billing without price ignores the plain rate")
            << taskWith(40.0, hourlyAt(std::nullopt)) << true << none();
        QTest::newRow("own fixed billing") << taskWith(40.0, fixedAt(500)) << false << none();
        QTest::newRow("own daily billing")
            << taskWith(40.0, Billing{.model = PriceColumnsModel::daily, .day_rate = 400}) << false << none();
    }

    void ownRate()
    {
        QFETCH(TaskItem, task);
        QFETCH(bool, fieldApplies);
        QFETCH(std::optional<double>, ownRate);
        QCOMPARE(Earnings::rateFieldApplies(task), fieldApplies);
        QCOMPARE(Earnings::ownHourlyRate(task), ownRate);
    }

    // The entered rate is compared with the task's own rate, and an empty, zero or negative entry
    // means clearing it. An unchanged meaning gives no write.
    void taskRateWrite_data()
    {
        QTest::addColumn<TaskItem>("task");
        QTest::addColumn<std::optional<double>>("rate");
        QTest::addColumn<std::optional<PriceColumns>>("expected");

        const Billing withSurcharge{.model = PriceColumnsModel::hourly, .unit_price = 60, .surcharge = 25};
        QTest::newRow("same rate") << taskWith(60.0, std::nullopt) << std::optional(60.0) << noWrite;
        // The plain rate of 60 is not merely replaced: the task now gets a billing, with
        // hourly_rate holding the same 80.
        QTest::newRow("new rate gives an own hourly billing")
            << taskWith(60.0, std::nullopt) << std::optional(80.0)
            << std::optional(PriceColumns{hourlyAt(80), 80.0, std::nullopt});
        QTest::newRow("entry 0 clears the rate")
            << taskWith(60.0, std::nullopt) << std::optional(0.0) << std::optional(PriceColumns{});
        QTest::newRow("entry 0 on a task without rate")
            << taskWith(std::nullopt, std::nullopt) << std::optional(0.0) << noWrite;
        // The stored -5 already counts as no rate, so clearing it changes nothing.
        QTest::newRow("empty entry on a task with a rate of -5")
            << taskWith(-5.0, std::nullopt) << none() << noWrite;
        QTest::newRow("own fixed billing: does not apply")
            << taskWith(60.0, fixedAt(500)) << std::optional(80.0) << noWrite;
        // The comparison uses the price in the billing. Looking at the empty plain column would
        // cause a needless write.
        QTest::newRow("own hourly billing, same rate")
            << taskWith(std::nullopt, hourlyAt(60)) << std::optional(60.0) << noWrite;
        QTest::newRow("own hourly billing keeps its extras with a new rate")
            << taskWith(std::nullopt, withSurcharge) << std::optional(90.0)
            << std::optional(PriceColumns{
                   Billing{.model = PriceColumnsModel::hourly, .unit_price = 90, .surcharge = 25}, 90.0,
                   std::nullopt});
        // Once the price is gone the billing says nothing more, so it is removed together with the
        // rate instead of staying as a bare hourly model.
        QTest::newRow("clearing the only price removes the own billing")
            << taskWith(60.0, hourlyAt(60)) << none() << std::optional(PriceColumns{});
        // The surcharge of 25 still carries meaning, so the billing stays without its price and
        // only the rate column is cleared.
        QTest::newRow("clearing the price keeps the extras")
            << taskWith(60.0, withSurcharge) << std::optional(-1.0)
            << std::optional(PriceColumns{Billing{.model = PriceColumnsModel::hourly, .surcharge = 25},
                                          std::nullopt, std::nullopt});
        // Eight day hours and a discount of 0 mean unset, so they do not keep the billing alive as
        // the surcharge of 25 does above.
        QTest::newRow("clearing a price beside zero extras removes the billing")
            << taskWith(std::nullopt, Billing{.model = PriceColumnsModel::hourly,
                                              .unit_price = 60,
                                              .day_hours = 8,
                                              .discount = 0})
            << none() << std::optional(PriceColumns{});
    }

    void taskRateWrite()
    {
        QFETCH(TaskItem, task);
        QFETCH(std::optional<double>, rate);
        QFETCH(std::optional<PriceColumns>, expected);
        QCOMPARE(Earnings::taskRateWrite(task, rate), expected);
    }

    // Absent values must appear as explicit nulls, because a column left out of an update body
    // would keep its old value. QJsonObject sorts its keys, which is why the expected strings are
    // in alphabetical order.
    void bodiesWriteNullForAbsentColumns()
    {
        const auto json = [](const QJsonObject& object) {
            return QJsonDocument(object).toJson(QJsonDocument::Compact);
        };
        QCOMPARE(json(PriceColumns{}.toJson()), R"({"billing":null,"hourly_rate":null,"total_price":null})");
        QCOMPARE(json(PriceColumns{fixedAt(1200), std::nullopt, 1200.0}.toJson()),
                 R"({"billing":{"amount":1200,"model":"fixed"},"hourly_rate":null,"total_price":1200})");
        // ProjectBillingWrite has no member for the total, yet its body names total_price as null,
        // so a project's old total goes with each billing write.
        QCOMPARE(json(ProjectBillingWrite{hourlyAt(75), 75.0}.toJson()),
                 R"({"billing":{"model":"hourly","unit_price":75},"hourly_rate":75,"total_price":null})");
        QCOMPARE(json(ProjectBillingWrite{fixedAt(500), std::nullopt}.toJson()),
                 R"({"billing":{"amount":500,"model":"fixed"},"hourly_rate":null,"total_price":null})");
    }
};

VORNELO_TEST_GUILESS_MAIN(PriceColumnsTest)
#include "tst_pricecolumns.moc"
