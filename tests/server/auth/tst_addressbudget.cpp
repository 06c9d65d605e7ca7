#include "auth/AddressBudget.h"
#include "support/TestMain.h"

#include <QTest>

// The buckets of work per key: they empty and fill again with time, and a
// flood of new keys makes room without giving an emptied bucket back.
class TestAddressBudget : public QObject
{
    Q_OBJECT

private slots:
    void bucketEmptiesAndFillsAgain();
    void newKeysDoNotRefillAnEmptiedBucket();
};

void TestAddressBudget::bucketEmptiesAndFillsAgain()
{
    AddressBudget budget(2);
    const QDateTime start(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
    QVERIFY(budget.take(QStringLiteral("a@example.com"), start));
    QVERIFY(budget.take(QStringLiteral("a@example.com"), start));
    QVERIFY(!budget.take(QStringLiteral("a@example.com"), start));
    QVERIFY(budget.take(QStringLiteral("b@example.com"), start));
    QVERIFY(!budget.take(QStringLiteral("a@example.com"), start.addSecs(20)));
    QVERIFY(budget.take(QStringLiteral("a@example.com"), start.addSecs(31)));
}

void TestAddressBudget::newKeysDoNotRefillAnEmptiedBucket()
{
    AddressBudget budget(2);
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
    QVERIFY(budget.take(QStringLiteral("127.0.0.1"), now));
    QVERIFY(budget.take(QStringLiteral("127.0.0.1"), now));
    for (qsizetype other = 0; other < 2 * AddressBudget::mostKeys; ++other) {
        QVERIFY(budget.take(QStringLiteral("10.0.%1.%2").arg(other / 256).arg(other % 256), now));
    }
    QVERIFY(!budget.take(QStringLiteral("127.0.0.1"), now));
}

VORNELO_TEST_GUILESS_MAIN(TestAddressBudget)
#include "tst_addressbudget.moc"
