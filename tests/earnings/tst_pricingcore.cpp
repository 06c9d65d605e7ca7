#include "PricingTypes.h"
#include "pricing/Earnings.h"
#include "support/TestMain.h"

#include <QTest>

#include <cmath>

using PricingCases::infinity;
using PricingCases::none;
using PricingCases::notANumber;
using PricingCases::project;
using PricingCases::task;

class PricingCoreTest : public QObject
{
    Q_OBJECT

private slots:
    void legacyRate_data()
    {
        QTest::addColumn<std::optional<double>>("taskRate"); // none: no task at all
        QTest::addColumn<std::optional<double>>("projectRate");
        QTest::addColumn<bool>("withProject");
        QTest::addColumn<double>("defaultRate");
        QTest::addColumn<double>("expected");

        QTest::newRow("task rate wins") << std::optional(70.0) << std::optional(50.0) << true << 30.0 << 70.0;
        QTest::newRow("task rate 0 gives the project's")
            << std::optional(0.0) << std::optional(50.0) << true << 30.0 << 50.0;
        QTest::newRow("task NaN, no project rate: default")
            << std::optional(notANumber) << none() << true << 30.0 << 30.0;
        QTest::newRow("negative task rate is used")
            << std::optional(-10.0) << none() << true << 30.0 << -10.0;
        QTest::newRow("infinite task rate is used")
            << std::optional(infinity) << none() << true << 30.0 << infinity;
        QTest::newRow("project NaN falls through")
            << std::optional(0.0) << std::optional(notANumber) << true << 30.0 << 30.0;
        QTest::newRow("no project given")
            << std::optional(0.0) << std::optional(50.0) << false << 30.0 << 30.0;
        QTest::newRow("nothing set, NaN default")
            << std::optional(0.0) << none() << true << notANumber << notANumber;
    }

    void legacyRate()
    {
        QFETCH(std::optional<double>, taskRate);
        QFETCH(std::optional<double>, projectRate);
        QFETCH(bool, withProject);
        QFETCH(double, defaultRate);
        QFETCH(double, expected);

        const TaskItem t = task(QStringLiteral("t1"), taskRate);
        const Project p = project(projectRate);
        QCOMPARE(Earnings::legacyRate(&t, withProject ? &p : nullptr, defaultRate), expected);
    }

    void resolve()
    {
        const Billing own{.model = BillingModel::fixed, .amount = 500};
        const Billing projects{.model = BillingModel::daily, .day_rate = 400};
        const TaskItem withOwn = task(QStringLiteral("t1"), 20.0, own);
        const TaskItem plain = task(QStringLiteral("t2"), 20.0);
        const Project billed = project(50.0, projects);
        const Project unbilled = project(50.0);

        QCOMPARE(Earnings::resolve(&withOwn, &billed, 10), own);
        QCOMPARE(Earnings::resolve(&plain, &billed, 10), projects);
        QCOMPARE(Earnings::resolve(nullptr, &billed, 10), projects);
        QCOMPARE(Earnings::resolve(&plain, &unbilled, 10),
                 (Billing{.model = BillingModel::hourly, .unit_price = 20}));
        QCOMPARE(Earnings::resolve(nullptr, &unbilled, 10),
                 (Billing{.model = BillingModel::hourly, .unit_price = 50}));
        QCOMPARE(Earnings::resolve(nullptr, nullptr, 10),
                 (Billing{.model = BillingModel::hourly, .unit_price = 10}));
    }

    void amounts_data()
    {
        QTest::addColumn<Billing>("billing");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<double>("legacyRate");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("amount");

        using M = BillingModel;
        QTest::newRow("hourly 1.5 h at 60")
            << Billing{.model = M::hourly, .unit_price = 60} << 5400LL << 40.0 << 90.0 << 90.0;
        QTest::newRow("hourly price 0 takes the legacy rate")
            << Billing{.model = M::hourly, .unit_price = 0} << 5400LL << 40.0 << 60.0 << 60.0;
        QTest::newRow("hourly price NaN takes the legacy rate")
            << Billing{.model = M::hourly, .unit_price = notANumber} << 5400LL << 40.0 << 60.0 << 60.0;
        QTest::newRow("hourly NaN legacy rate counts as 0")
            << Billing{.model = M::hourly} << 5400LL << notANumber << 0.0 << 0.0;
        QTest::newRow("hourly negative rate: base negative, amount 0")
            << Billing{.model = M::hourly, .unit_price = -50} << 3600LL << 0.0 << -50.0 << 0.0;
        QTest::newRow("daily 4 h of an 8 h day")
            << Billing{.model = M::daily, .day_rate = 400} << 14400LL << 0.0 << 200.0 << 200.0;
        QTest::newRow("daily 4 h of a 10 h day")
            << Billing{.model = M::daily, .day_rate = 400, .day_hours = 10} << 14400LL << 0.0 << 160.0
            << 160.0;
        QTest::newRow("daily day_hours 0")
            << Billing{.model = M::daily, .day_rate = 400, .day_hours = 0} << 14400LL << 0.0 << 0.0 << 0.0;
        QTest::newRow("daily day_hours NaN")
            << Billing{.model = M::daily, .day_rate = 400, .day_hours = notANumber} << 14400LL << 0.0 << 0.0
            << 0.0;
        QTest::newRow("per unit without quantity")
            << Billing{.model = M::perUnit, .unit_price = 25} << 3600LL << 0.0 << 0.0 << 0.0;
        QTest::newRow("per unit 3 × 25") << Billing{.model = M::perUnit, .unit_price = 25, .unit_quantity = 3}
                                         << 0LL << 0.0 << 75.0 << 75.0;
        QTest::newRow("fixed, no time")
            << Billing{.model = M::fixed, .amount = 500} << 0LL << 90.0 << 500.0 << 500.0;
        QTest::newRow("fixed, 100 hours")
            << Billing{.model = M::fixed, .amount = 500} << 360000LL << 90.0 << 500.0 << 500.0;
        QTest::newRow("fixed without amount") << Billing{.model = M::fixed} << 3600LL << 90.0 << 0.0 << 0.0;

        // Extras, on a fixed base so that the base is the amount given.
        QTest::newRow("minimum raises a zero base")
            << Billing{.model = M::fixed, .amount = 0, .min_charge = 100} << 0LL << 0.0 << 0.0 << 100.0;
        QTest::newRow("minimum below the base")
            << Billing{.model = M::fixed, .amount = 150, .min_charge = 100} << 0LL << 0.0 << 150.0 << 150.0;
        QTest::newRow("negative minimum is ignored")
            << Billing{.model = M::fixed, .amount = 10, .min_charge = -5} << 0LL << 0.0 << 10.0 << 10.0;
        QTest::newRow("surcharge then 10 % discount") << Billing{.model = M::fixed,
                                                                 .amount = 100,
                                                                 .surcharge = 20,
                                                                 .discount = 10,
                                                                 .discount_is_pct = true}
                                                      << 0LL << 0.0 << 100.0 << 108.0;
        QTest::newRow("percentage also reduces minimum and materials") << Billing{.model = M::fixed,
                                                                                  .amount = 0,
                                                                                  .min_charge = 100,
                                                                                  .materials = 100,
                                                                                  .discount = 50,
                                                                                  .discount_is_pct = true}
                                                                       << 0LL << 0.0 << 0.0 << 100.0;
        QTest::newRow("discount amount above the total gives 0")
            << Billing{.model = M::fixed, .amount = 150, .discount = 200} << 0LL << 0.0 << 150.0 << 0.0;
        QTest::newRow("negative discount amount raises")
            << Billing{.model = M::fixed, .amount = 150, .discount = -20, .discount_is_pct = false} << 0LL
            << 0.0 << 150.0 << 170.0;
        QTest::newRow("negative materials lower")
            << Billing{.model = M::fixed, .amount = 150, .materials = -30} << 0LL << 0.0 << 150.0 << 120.0;
        QTest::newRow("NaN surcharge gives 0")
            << Billing{.model = M::fixed, .amount = 150, .surcharge = notANumber} << 0LL << 0.0 << 150.0
            << 0.0;
        QTest::newRow("infinite price stays infinite")
            << Billing{.model = M::fixed, .amount = infinity} << 0LL << 0.0 << infinity << infinity;
    }

    void amounts()
    {
        QFETCH(Billing, billing);
        QFETCH(qint64, seconds);
        QFETCH(double, legacyRate);
        QFETCH(double, base);
        QFETCH(double, amount);

        QCOMPARE(Earnings::base(billing, seconds, legacyRate), base);
        QCOMPARE(Earnings::amount(billing, seconds, legacyRate), amount);
        QCOMPARE(Earnings::applyExtras(billing, base), amount);
    }

    void hasOneOffParts_data()
    {
        QTest::addColumn<Billing>("billing");
        QTest::addColumn<bool>("expected");

        using M = BillingModel;
        QTest::newRow("plain hourly") << Billing{.model = M::hourly, .unit_price = 80} << false;
        QTest::newRow("plain daily") << Billing{.model = M::daily, .day_rate = 400} << false;
        QTest::newRow("fixed") << Billing{.model = M::fixed, .amount = 0} << true;
        QTest::newRow("per unit") << Billing{.model = M::perUnit} << true;
        QTest::newRow("minimum") << Billing{.model = M::hourly, .min_charge = 50} << true;
        QTest::newRow("minimum NaN") << Billing{.model = M::hourly, .min_charge = notANumber} << false;
        QTest::newRow("negative surcharge") << Billing{.model = M::hourly, .surcharge = -5} << true;
        QTest::newRow("NaN materials") << Billing{.model = M::hourly, .materials = notANumber} << true;
        QTest::newRow("percentage discount alone")
            << Billing{.model = M::hourly, .discount = 10, .discount_is_pct = true} << false;
        QTest::newRow("discount 10, percentage unset") << Billing{.model = M::hourly, .discount = 10} << true;
        QTest::newRow("VAT rate") << Billing{.model = M::hourly, .vat_rate = 0.21} << false;
    }

    void hasOneOffParts()
    {
        QFETCH(Billing, billing);
        QFETCH(bool, expected);
        QCOMPARE(Earnings::hasOneOffParts(billing), expected);
    }
};

VORNELO_TEST_GUILESS_MAIN(PricingCoreTest)
#include "tst_pricingcore.moc"
