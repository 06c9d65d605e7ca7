/*
 * Checks the texts that describe a billing: quantities, percentages, the price line and the line
 * of extras. Each test slot is paired with a slot of the same name plus _data, which Qt Test runs
 * first to fill a table; the test then runs once per row and fetches the columns by name. Expected
 * money goes through formatMoney instead of being spelled out, so the rows fix the wording around
 * an amount and leave its format open. The rows share no state, so their order doesn't matter.
 */
#include "PricingTypes.h"
#include "pricing/BillingDescriptions.h"
#include "pricing/NumberTexts.h"
#include "support/TestMain.h"
#include "text/Formats.h"

#include <QTest>

using PricingCases::infinity;
using PricingCases::none;
using PricingCases::notANumber;

namespace {

// The describing functions must give the same money text as formatMoney for EUR, or the rows that
// contain an amount fail.
QString eur(double amount)
{
    return formatMoney(amount, QStringLiteral("EUR"));
}

} // namespace

class BillingTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void formatQty_data()
    {
        // Rows must stream exactly this type: a plain 3 would be an int, which Qt Test rejects for
        // a double column.
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("text");

        QTest::newRow("whole") << 3.0 << QStringLiteral("3");
        QTest::newRow("whole negative") << -2.0 << QStringLiteral("-2");
        // -0.0 compares equal to 0 but keeps its sign bit, so plain number formatting could give
        // "-0".
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("one decimal") << 2.5 << QStringLiteral("2.5");
        // 2.25 is exact in binary, so this is a true tie between 2.2 and 2.3, and the even digit
        // wins. 0.25 below is the same case; 1.26 is no tie and goes to the nearer 1.3.
        QTest::newRow("2.25 rounds to even") << 2.25 << QStringLiteral("2.2");
        QTest::newRow("0.25 rounds to even") << 0.25 << QStringLiteral("0.2");
        QTest::newRow("1.26 rounds up") << 1.26 << QStringLiteral("1.3");
        // 1e20 is above the largest qint64, about 9.2e18, so a whole number can't simply be cast
        // to an integer to print it.
        QTest::newRow("beyond 64-bit integers") << 1e20 << QStringLiteral("100000000000000000000");
        QTest::newRow("infinite") << infinity << QStringLiteral("inf");
        QTest::newRow("not a number") << notANumber << QStringLiteral("nan");
    }

    void formatQty()
    {
        QFETCH(double, quantity);
        QFETCH(QString, text);
        QCOMPARE(Earnings::formatQty(quantity), text);
    }

    void formatPercent_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");

        QTest::newRow("21") << 21.0 << QStringLiteral("21");
        QTest::newRow("0") << 0.0 << QStringLiteral("0");
        QTest::newRow("5.5") << 5.5 << QStringLiteral("5.5");
        QTest::newRow("12.25") << 12.25 << QStringLiteral("12.25");
        // Rounding to two decimals gives 9.00, and the trailing zeros are then dropped.
        QTest::newRow("8.999 to 9") << 8.999 << QStringLiteral("9");
        // Unlike quantities, where 2.25 becomes 2.2, a half goes up here.
        QTest::newRow("12.345 half away from zero") << 12.345 << QStringLiteral("12.35");
        QTest::newRow("0.1") << 0.1 << QStringLiteral("0.1");
        // In doubles 0.07 * 100 comes out slightly above 7. A rate kept as a fraction meets this
        // when turned into a percentage, and rounding has to hide it.
        QTest::newRow("7.000000000000001") << 0.07 * 100 << QStringLiteral("7");
        QTest::newRow("negative") << -5.5 << QStringLiteral("-5.5");
        QTest::newRow("below half a hundredth") << 0.004 << QStringLiteral("0");
        QTest::newRow("large") << 123456.5 << QStringLiteral("123456.5");
        QTest::newRow("infinite") << -infinity << QStringLiteral("-inf");
    }

    void formatPercent()
    {
        QFETCH(double, percent);
        QFETCH(QString, text);
        QCOMPARE(Earnings::formatPercent(percent), text);
    }

    // `text` holds %1 where the money of `money` stands.
    void describe_data()
    {
        QTest::addColumn<Billing>("billing");
        // Legacy rates are streamed as optionals, by std::optional(60.0) or none(), because a bare
        // 60.0 would not match the column type.
        QTest::addColumn<std::optional<double>>("legacyRate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("money");

        using M = BillingModel;
        QTest::newRow("hourly price") << Billing{.model = M::hourly, .unit_price = 80} << std::optional(60.0)
                                      << QStringLiteral("%1/h") << 80.0;
        // A unit price of 0 counts as no price, so the legacy rate of 60 takes its place; without
        // one, as in the next row, the text shows 0.
        QTest::newRow("hourly price 0 shows the legacy rate")
            << Billing{.model = M::hourly, .unit_price = 0} << std::optional(60.0) << QStringLiteral("%1/h")
            << 60.0;
        QTest::newRow("hourly price 0 without legacy rate")
            << Billing{.model = M::hourly, .unit_price = 0} << none() << QStringLiteral("%1/h") << 0.0;
        // A legacy rate that is not a number must not reach the text, which shows 0 instead.
        QTest::newRow("hourly unset, NaN legacy rate")
            << Billing{.model = M::hourly} << std::optional(notANumber) << QStringLiteral("%1/h") << 0.0;
        QTest::newRow("fixed") << Billing{.model = M::fixed, .amount = 1200} << none()
                               << QStringLiteral("Fixed %1") << 1200.0;
        // The legacy rate stands in for hourly prices only: the 60 given here is ignored and the
        // amount shows as 0.
        QTest::newRow("fixed without amount")
            << Billing{.model = M::fixed} << std::optional(60.0) << QStringLiteral("Fixed %1") << 0.0;
        QTest::newRow("per unit") << Billing{.model = M::perUnit,
                                             .unit_label = QStringLiteral("page"),
                                             .unit_price = 25,
                                             .unit_quantity = 2.5}
                                  << none() << QStringLiteral("2.5 page × %1") << 25.0;
        // An unset label becomes "unit" and an unset quantity 0.
        QTest::newRow("per unit without label or quantity")
            << Billing{.model = M::perUnit, .unit_price = 25} << none() << QStringLiteral("0 unit × %1")
            << 25.0;
        // A label that is set but empty is kept, not replaced by "unit", which leaves two spaces
        // before the multiplication sign.
        QTest::newRow("per unit with an empty label")
            << Billing{.model = M::perUnit, .unit_label = QString(), .unit_price = 25, .unit_quantity = 3}
            << none() << QStringLiteral("3  × %1") << 25.0;
        QTest::newRow("daily") << Billing{.model = M::daily, .day_rate = 450} << none()
                               << QStringLiteral("%1/day") << 450.0;
    }

    void describe()
    {
        QFETCH(Billing, billing);
        QFETCH(std::optional<double>, legacyRate);
        QFETCH(QString, text);
        QFETCH(double, money);
        // The currency passed here must be the one eur() uses, as the expected amount is put in
        // place of %1.
        QCOMPARE(Earnings::describe(billing, QStringLiteral("EUR"), legacyRate), text.arg(eur(money)));
    }

    void describeExtras_data()
    {
        QTest::addColumn<Billing>("billing");
        QTest::addColumn<std::optional<QString>>("text");

        using M = BillingModel;
        // The order of the text is not that of the fields: min_charge is set first but comes
        // fourth. Only the minimum shows money; the surcharge and materials show just their names,
        // and the VAT rate of 0.21 becomes 21%.
        QTest::newRow("all five, in order")
            << Billing{.model = M::hourly,
                       .min_charge = 50,
                       .surcharge = 35,
                       .materials = 12,
                       .discount = 10,
                       .discount_is_pct = true,
                       .vat_rate = 0.21}
            << std::optional(QStringLiteral("+ Voorrijkosten · + materiaal · − 10% korting · min. ") +
                             eur(50) + QStringLiteral(" · 21% BTW"));
        // Without discount_is_pct the discount is an amount, and the text then leaves out its size
        // of 20.
        QTest::newRow("labelled surcharge, discount amount, 5.5 % VAT")
            << Billing{.model = M::fixed,
                       .surcharge = 35,
                       .surcharge_label = QStringLiteral("Parking"),
                       .discount = 20,
                       .vat_rate = 0.055}
            << std::optional(QStringLiteral("+ Parking · − korting · 5.5% BTW"));
        QTest::newRow("empty surcharge label is shown as it is")
            << Billing{.model = M::hourly, .surcharge = 35, .surcharge_label = QString()}
            << std::optional(QStringLiteral("+ "));
        // NaN fails a "greater than 0" test but passes "not equal to 0", so the choice of
        // comparison decides whether this entry appears.
        QTest::newRow("NaN discount counts") << Billing{.model = M::hourly, .discount = notANumber}
                                             << std::optional(QStringLiteral("− korting"));
        // Having nothing to mention gives no value at all, not an empty text.
        QTest::newRow("only a negative surcharge")
            << Billing{.model = M::hourly, .surcharge = -5} << std::optional<QString>();
        QTest::newRow("zero discount, negative materials and minimum")
            << Billing{.model = M::hourly, .min_charge = -1, .materials = -3, .discount = 0}
            << std::optional<QString>();
        // The day rate belongs to the price line and is not an extra.
        QTest::newRow("nothing") << Billing{.model = M::daily, .day_rate = 300} << std::optional<QString>();
    }

    void describeExtras()
    {
        QFETCH(Billing, billing);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(Earnings::describeExtras(billing, QStringLiteral("EUR")), text);
    }
};

VORNELO_TEST_GUILESS_MAIN(BillingTextsTest)
#include "tst_billingtexts.moc"
