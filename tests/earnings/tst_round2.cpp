#include "pricing/Earnings.h"
#include "support/TestMain.h"

#include <QTest>

#include <cmath>
#include <limits>

class Round2Test : public QObject
{
    Q_OBJECT

private slots:
    void round2_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rounded");

        QTest::newRow("1.005 is not 1.00499...") << 1.005 << 1.01;
        QTest::newRow("2.675") << 2.675 << 2.68;
        QTest::newRow("negative, away from zero") << -1.005 << -1.01;
        QTest::newRow("10.075") << 10.075 << 10.08;
        QTest::newRow("0.125") << 0.125 << 0.13;
        QTest::newRow("already cents") << 19.99 << 19.99;
        QTest::newRow("below half a cent") << 0.004 << 0.0;
        QTest::newRow("large amount") << 123456789.125 << 123456789.13;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 0.0;
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << 0.0;
    }

    void round2()
    {
        QFETCH(double, amount);
        QFETCH(double, rounded);
        QCOMPARE(::round2(amount), rounded);
    }

    void zeroIsNeverNegative()
    {
        QVERIFY(!std::signbit(::round2(-0.004)));
        QVERIFY(!std::signbit(::round2(-0.0)));
    }
};

VORNELO_TEST_GUILESS_MAIN(Round2Test)
#include "tst_round2.moc"
