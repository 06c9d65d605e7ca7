// A locked keyring whose unlock the user declines.
#include "platform/keychain/DecliningKeyring.h"
#include "platform/keychain/Keychain.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString keychainLockedItem = u"vornelo-test-locked"_s;

} // namespace

class TestKeychainLocked : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(DecliningKeyring::installPrompter(m_prompter));
        QVERIFY2(QCoro::waitFor(Keychain::set(keychainLockedItem, u"kept"_s)),
                 "no Secret Service: run under scripts/with-test-session");
        QVERIFY(DecliningKeyring::lockDefault());
    }

    // The first call that needs the keyring asks to unlock it; the user says
    // no. That holds for the run: later reads, writes and deletes ask nothing
    // and fail, none of them taken for done, and a delete is not taken for
    // one without a keyring either.
    void declinedUnlockHoldsForTheRun()
    {
        QVERIFY(!QCoro::waitFor(Keychain::set(keychainLockedItem, u"changed"_s)));
        QCOMPARE(m_prompter.prompts, 1);

        for (int round = 0; round < 3; ++round) {
            QCOMPARE(QCoro::waitFor(Keychain::get(keychainLockedItem)), std::nullopt);
            // The item is there, but could not be read: a reader can tell.
            QVERIFY(QCoro::waitFor(Keychain::read(keychainLockedItem)).unreadable);
            QVERIFY(!QCoro::waitFor(Keychain::set(keychainLockedItem, u"changed"_s)));
            QCOMPARE(QCoro::waitFor(Keychain::remove(keychainLockedItem)), Keychain::Removal::failed);
        }
        QCOMPARE(m_prompter.prompts, 1);
    }

private:
    DecliningKeyring::Prompter m_prompter;
};

namespace {

int keychainLockedMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!DecliningKeyring::inKeyringOfItsOwn())
        return DecliningKeyring::runInKeyringOfItsOwn(u"TestKeychainLocked"_s);
    TestKeychainLocked test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(TestKeychainLocked, keychainLockedMain)
#include "tst_keychain_locked.moc"
