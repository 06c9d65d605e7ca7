/*
 * Checks a sign-out that the keyring refuses, and the launch after it. The main function moves the
 * run into a keyring of its own before the test locks anything. The test then registers an
 * account, locks the keyring and signs out; a second AuthStore over the same service plays the
 * next launch. What links the two stores is the PendingSignOut record.
 */
#include "AccountsFixture.h"
#include "accounts/PendingSignOut.h"
#include "platform/keychain/DecliningKeyring.h"
#include "support/TestMain.h"
#include "text/FeatureTexts.h"

#include <QTest>

// A keyring that is there but refuses: locked, and its unlock declined. The
// session may still be in it, so a sign-out it cannot finish is said, now and
// at the next launch, which restores nothing meanwhile.
class LockedKeyringTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedSignOutIsSaid();

private:
    DecliningKeyring::Prompter m_prompter;
    std::unique_ptr<TestServer> m_server;
};

void LockedKeyringTest::initTestCase()
{
    QVERIFY(DecliningKeyring::installPrompter(m_prompter));
    // A write that works here shows that the later refusal comes from the lock and not from a
    // missing keyring.
    QVERIFY2(QCoro::waitFor(Keychain::set(QStringLiteral("accounts.test.probe"), QStringLiteral("x"))),
             "no Secret Service: the test runs itself under scripts/with-test-session");
    UserDefaults::open().setValue(QStringLiteral("ui_language"), QStringLiteral("en"));
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void LockedKeyringTest::refusedSignOutIsSaid()
{
    Supabase client(addressOf(*m_server));
    auto service = std::make_shared<RecordingAuthService>(client);
    const QString unfinished = signInMessageText(QStringLiteral("signOutUnfinished"), QStringLiteral("en"));
    {
        AuthStore store(service);
        QCOMPARE(QCoro::waitFor(store.registerAccount(freshEmail(QStringLiteral("lockedout")), testPassword(),
                                                      std::nullopt))
                     .kind(),
                 AuthStore::RegisterResult::Kind::signedIn);
        // The session must be in the keyring before the lock, or the sign-out would have nothing
        // it fails to remove.
        QVERIFY(storedSession());
        QVERIFY(DecliningKeyring::lockDefault());

        QCoro::waitFor(store.signOut());
        QVERIFY(!store.isSignedIn());
        // Polled, as the message may come after signOut() has returned.
        QTRY_COMPARE(store.lastError(), unfinished);
        // One sign-out may ask the user only once.
        QCOMPARE(m_prompter.prompts, 1);
    }
    QVERIFY(PendingSignOut::stored().items.contains(KeychainItems::session()));

    // An unchanged count after restore() shows that the old session was not refreshed.
    const int refreshes = service->refreshCount;
    AuthStore next(service);
    QCoro::waitFor(next.restore());
    QVERIFY(!next.isSignedIn());
    QCOMPARE(next.lastError(), unfinished);
    QCOMPARE(service->refreshCount, refreshes);
    QVERIFY(PendingSignOut::stored().items.contains(KeychainItems::session()));
}

namespace {

int lockedKeyringTestMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Without its own keyring this process only starts such a run and returns its result.
    if (!DecliningKeyring::inKeyringOfItsOwn())
        return DecliningKeyring::runInKeyringOfItsOwn(QStringLiteral("LockedKeyringTest"));
    LockedKeyringTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(LockedKeyringTest, lockedKeyringTestMain)
#include "tst_lockedkeyring.moc"
