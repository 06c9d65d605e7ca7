#include "PricingTypes.h"
#include "pricing/Vat.h"
#include "support/TestMain.h"

#include <QTest>

using Earnings::VatGroup;
using Earnings::VatLine;
using PricingCases::infinity;
using PricingCases::none;
using PricingCases::notANumber;
using Groups = QList<VatGroup>;
using Candidates = QList<std::optional<double>>;

Q_DECLARE_METATYPE(Groups)
Q_DECLARE_METATYPE(Candidates)

class VatTest : public QObject
{
    Q_OBJECT

private slots:
    void computeVat_data()
    {
        QTest::addColumn<QList<VatLine>>("lines");
        QTest::addColumn<std::optional<double>>("overridePercent");
        QTest::addColumn<std::optional<double>>("defaultPercent");
        QTest::addColumn<Groups>("groups");
        QTest::addColumn<std::optional<double>>("rate");
        QTest::addColumn<double>("vatAmount");

        const QList<VatLine> twoRates{{100, 0.21}, {50, 0.09}};
        QTest::newRow("two rates") << twoRates << none() << none() << Groups{{21, 100, 21}, {9, 50, 4.5}}
                                   << none() << 25.5;
        QTest::newRow("override puts every line in one group")
            << twoRates << std::optional(21.0) << std::optional(9.0) << Groups{{21, 150, 31.5}}
            << std::optional(21.0) << 31.5;
        QTest::newRow("no rate takes the default")
            << QList<VatLine>{{100, std::nullopt}} << none() << std::optional(9.0) << Groups{{9, 100, 9}}
            << std::optional(9.0) << 9.0;
        QTest::newRow("No VAT (a rate of 0) holds beside the default")
            << QList<VatLine>{{100, 0.0}, {50, std::nullopt}} << none() << std::optional(21.0)
            << Groups{{21, 50, 10.5}, {0, 100, 0}} << none() << 10.5;
        QTest::newRow("no rate, no default: a 0 % group that stays")
            << QList<VatLine>{{40, std::nullopt}, {100, 0.21}} << none() << none()
            << Groups{{21, 100, 21}, {0, 40, 0}} << none() << 21.0;
        QTest::newRow("lines cancelling out: no group, their percent")
            << QList<VatLine>{{100, 0.21}, {-100, 0.21}} << none() << none() << Groups{}
            << std::optional(21.0) << 0.0;
        QTest::newRow("a cancelled group beside a real one")
            << QList<VatLine>{{30, 0.09}, {100, 0.21}, {-30, 0.09}} << none() << none()
            << Groups{{21, 100, 21}} << std::optional(21.0) << 21.0;
        QTest::newRow("cancelled groups of two percents")
            << QList<VatLine>{{30, 0.09}, {-30, 0.09}, {5, 0.21}, {-5, 0.21}} << none() << none() << Groups{}
            << none() << 0.0;
        QTest::newRow("a credit keeps its negative base")
            << QList<VatLine>{{-50, 0.21}} << none() << none() << Groups{{21, -50, -10.5}}
            << std::optional(21.0) << -10.5;
        QTest::newRow("no lines: the override")
            << QList<VatLine>{} << std::optional(21.0) << std::optional(9.0) << Groups{}
            << std::optional(21.0) << 0.0;
        QTest::newRow("no lines: the default")
            << QList<VatLine>{} << none() << std::optional(9.0) << Groups{} << std::optional(9.0) << 0.0;
        QTest::newRow("no lines at all") << QList<VatLine>{} << none() << none() << Groups{} << none() << 0.0;
        QTest::newRow("rates equal to four decimals share a group")
            << QList<VatLine>{{10, 0.21}, {20, 0.2100000001}, {30, 0.055}} << none() << none()
            << Groups{{21, 30, 6.3}, {5.5, 30, 1.65}} << none() << 7.95;
        QTest::newRow("highest percent first, whatever the line order")
            << QList<VatLine>{{10, 0.0}, {10, 0.09}, {10, 0.21}} << none() << none()
            << Groups{{21, 10, 2.1}, {9, 10, 0.9}, {0, 10, 0}} << none() << 3.0;
        QTest::newRow("VAT from the rounded base")
            << QList<VatLine>{{0.1, 0.21}, {0.2, 0.21}, {33.03, 0.21}} << none() << none()
            << Groups{{21, 33.33, 7}} << std::optional(21.0) << 7.0;
        QTest::newRow("total VAT is the sum of the rounded groups")
            << QList<VatLine>{{10.01, 0.21}, {10.01, 0.09}} << none() << none()
            << Groups{{21, 10.01, 2.1}, {9, 10.01, 0.9}} << none() << 3.0;
    }

    void computeVat()
    {
        QFETCH(QList<VatLine>, lines);
        QFETCH(std::optional<double>, overridePercent);
        QFETCH(std::optional<double>, defaultPercent);
        QFETCH(Groups, groups);
        QFETCH(std::optional<double>, rate);
        QFETCH(double, vatAmount);

        const Earnings::VatResult expected{groups, rate, vatAmount};
        QCOMPARE(Earnings::computeVat(lines, overridePercent, defaultPercent), expected);

        QList<Earnings::BuiltLine> built;
        for (const VatLine& line : lines) {
            Earnings::BuiltLine made;
            made.amount = line.amount;
            made.vatRate = line.vatRate;
            built.append(made);
        }
        QCOMPARE(Earnings::computeVat(built, overridePercent, defaultPercent), expected);
    }

    void inferVatPercent_data()
    {
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("vatAmount");
        QTest::addColumn<Candidates>("candidates");
        QTest::addColumn<std::optional<double>>("percent");

        QTest::newRow("21") << 100.0 << 21.0 << Candidates{} << std::optional(21.0);
        QTest::newRow("9") << 100.0 << 9.0 << Candidates{} << std::optional(9.0);
        QTest::newRow("0") << 100.0 << 0.0 << Candidates{} << std::optional(0.0);
        QTest::newRow("15 fits nothing") << 100.0 << 15.0 << Candidates{} << none();
        QTest::newRow("15 as a candidate") << 100.0 << 15.0 << Candidates{15.0} << std::optional(15.0);
        QTest::newRow("within 0.011") << 100.0 << 21.01 << Candidates{} << std::optional(21.0);
        QTest::newRow("beyond 0.011") << 100.0 << 21.02 << Candidates{} << none();
        QTest::newRow("candidate tried before the fixed ones")
            << 0.04 << 0.0 << Candidates{10.0} << std::optional(10.0);
        QTest::newRow("repeated, absent and infinite candidates skipped")
            << 100.0 << 9.0 << Candidates{21.0, std::nullopt, 21.0, infinity, notANumber}
            << std::optional(9.0);
        QTest::newRow("subtotal 0") << 0.0 << 0.0 << Candidates{0.0} << none();
        QTest::newRow("subtotal NaN") << notANumber << 0.0 << Candidates{} << none();
        QTest::newRow("credit note") << -200.0 << -42.0 << Candidates{} << std::optional(21.0);
    }

    void inferVatPercent()
    {
        QFETCH(double, subtotal);
        QFETCH(double, vatAmount);
        QFETCH(Candidates, candidates);
        QFETCH(std::optional<double>, percent);
        QCOMPARE(Earnings::inferVatPercent(subtotal, vatAmount, candidates), percent);
    }
};

VORNELO_TEST_GUILESS_MAIN(VatTest)
#include "tst_vat.moc"
