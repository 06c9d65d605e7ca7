#include "earnings/EarningsTotals.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<Invoice>)

class EarningsTotalsTest : public QObject
{
    Q_OBJECT

private slots:
    void invoiceAmounts_data()
    {
        QTest::addColumn<QList<Invoice>>("invoices");
        QTest::addColumn<double>("open");
        QTest::addColumn<double>("paid");

        auto invoice = [](InvoiceStatus status, double total) {
            Invoice made;
            made.status = status;
            made.total = total;
            return made;
        };
        QTest::newRow("none") << QList<Invoice>() << 0.0 << 0.0;
        QTest::newRow("one of each status")
            << QList<Invoice>{invoice(InvoiceStatus::draft, 100), invoice(InvoiceStatus::sent, 200),
                              invoice(InvoiceStatus::paid, 300), invoice(InvoiceStatus::voided, 400)}
            << 300.0 << 300.0;
        QTest::newRow("only void") << QList<Invoice>{invoice(InvoiceStatus::voided, 50)} << 0.0 << 0.0;
    }

    void invoiceAmounts()
    {
        QFETCH(QList<Invoice>, invoices);
        QFETCH(double, open);
        QFETCH(double, paid);
        const auto amounts = EarningsTotals::invoiceAmounts(invoices);
        QCOMPARE(amounts.open, open);
        QCOMPARE(amounts.paid, paid);
    }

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

QTEST_GUILESS_MAIN(EarningsTotalsTest)
#include "tst_earningstotals.moc"
