#include "auth/MailRequests.h"
#include "support/TestMain.h"

#include <QTest>

// Asks for mails per address: one a minute, and a flood of addresses stays
// within the table's bound.
class TestMailRequests : public QObject
{
    Q_OBJECT

private slots:
    void oneAskAMinute();
    void floodOfAddressesStaysBounded();
};

namespace {

const QDateTime mailRequestsStart(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);

} // namespace

void TestMailRequests::oneAskAMinute()
{
    MailRequests requests;
    const QString key = QStringLiteral("recovery someone@example.test");
    QCOMPARE(requests.take(key, mailRequestsStart), 0);
    QCOMPARE(requests.take(key, mailRequestsStart.addSecs(15)), 45);
    // A refused ask does not start the minute again.
    QCOMPARE(requests.take(key, mailRequestsStart.addSecs(60)), 0);
}

void TestMailRequests::floodOfAddressesStaysBounded()
{
    MailRequests requests;
    for (qsizetype number = 0; number < 3 * MailRequests::mostAddresses; ++number) {
        QCOMPARE(requests.take(QStringLiteral("recovery %1@example.test").arg(number), mailRequestsStart), 0);
        QVERIFY(requests.size() <= MailRequests::mostAddresses);
    }
}

VORNELO_TEST_GUILESS_MAIN(TestMailRequests)
#include "tst_mailrequests.moc"
