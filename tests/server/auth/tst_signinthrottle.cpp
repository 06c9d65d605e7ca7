#include "auth/SignInThrottle.h"
#include "support/TestMain.h"

#include <QTest>

// The failed sign-ins kept per address stay within their bound: a flood of
// addresses makes room without freeing an account that is being guessed at.
class TestSignInThrottle : public QObject
{
    Q_OBJECT

private slots:
    void floodOfAddressesKeepsTheGuessedAccount();
    void agedOutAddressesAreForgotten();
};

namespace {

const QDateTime signInThrottleStart(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);

QString signInThrottleAddress(qsizetype number)
{
    return QStringLiteral("flood.%1@example.test").arg(number);
}

} // namespace

void TestSignInThrottle::floodOfAddressesKeepsTheGuessedAccount()
{
    SignInThrottle throttle(50);
    const QString guessed = QStringLiteral("owner@example.test");
    for (int failure = 0; failure < SignInThrottle::maxFailures; ++failure) {
        throttle.recordFailure(guessed, signInThrottleStart);
    }
    QVERIFY(throttle.isBlocked(guessed, signInThrottleStart));

    for (qsizetype number = 0; number < 2 * SignInThrottle::mostAddresses; ++number) {
        throttle.recordFailure(signInThrottleAddress(number), signInThrottleStart.addSecs(1));
        QVERIFY(throttle.addressCount() <= SignInThrottle::mostAddresses);
    }
    QVERIFY(throttle.isBlocked(guessed, signInThrottleStart.addSecs(2)));
}

void TestSignInThrottle::agedOutAddressesAreForgotten()
{
    SignInThrottle throttle(50);
    for (qsizetype number = 0; number < SignInThrottle::mostAddresses; ++number) {
        throttle.recordFailure(signInThrottleAddress(number), signInThrottleStart);
    }
    const QDateTime later = signInThrottleStart.addSecs(SignInThrottle::budgetSeconds + 1);
    throttle.recordFailure(QStringLiteral("late@example.test"), later);
    QCOMPARE(throttle.addressCount(), 1);
}

VORNELO_TEST_GUILESS_MAIN(TestSignInThrottle)
#include "tst_signinthrottle.moc"
