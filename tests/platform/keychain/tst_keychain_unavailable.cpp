#include "platform/keychain/Keychain.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QStringList messages;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    messages.append(message);
}

} // namespace

// Runs with no Secret Service: with a session bus address that leads nowhere,
// and on a session bus where nothing provides one.
class TestKeychainUnavailable : public QObject
{
    Q_OBJECT

private slots:
    void writeFailsAndSaysWhyWithoutTheSecret()
    {
        const QString secret = u"s3cret-value-that-must-not-be-logged"_s;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        const bool stored = QCoro::waitFor(Keychain::set(u"refresh_token"_s, secret));
        qInstallMessageHandler(previous);

        QVERIFY(!stored);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(u"Keychain set failed:"_s), qPrintable(messages.first()));
        QVERIFY(messages.first().endsWith(u" for refresh_token"_s));
        QVERIFY(!messages.first().contains(secret));
    }

    void readGivesNone()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^Keychain get failed: .* for refresh_token$"_s));
        QCOMPARE(QCoro::waitFor(Keychain::get(u"refresh_token"_s)), std::nullopt);
    }

    // Told apart from a keyring that is there and refuses.
    void deleteSaysThereIsNoService()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^Keychain delete failed: .* for refresh_token$"_s));
        QCOMPARE(QCoro::waitFor(Keychain::remove(u"refresh_token"_s)), Keychain::Removal::noService);
    }
};

VORNELO_TEST_GUILESS_MAIN(TestKeychainUnavailable)
#include "tst_keychain_unavailable.moc"
