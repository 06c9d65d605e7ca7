#include "AccountsFixture.h"
#include "accounts/PendingSignOut.h"
#include "support/TestMain.h"

#include <QTest>

// A desktop without a Secret Service: the password of remember me is not
// stored anywhere, and the store says why; a sign-out has nothing to say.
class NoKeyringTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passwordIsNotRemembered();
    void signOutSaysNothing();

private:
    std::unique_ptr<TestServer> m_server;
};

void NoKeyringTest::initTestCase()
{
    QVERIFY2(!QCoro::waitFor(Keychain::set(QStringLiteral("accounts.test.probe"), QStringLiteral("x"))),
             "this test needs a desktop without a reachable Secret Service");
    UserDefaults::open().setValue(QStringLiteral("ui_language"), QStringLiteral("en"));
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void NoKeyringTest::passwordIsNotRemembered()
{
    Supabase client(addressOf(*m_server));
    auto service = std::make_shared<RecordingAuthService>(client);
    AuthStore store(service);
    store.setRememberMe(true);
    const QString email = freshEmail(QStringLiteral("nokeyring"));
    QCOMPARE(QCoro::waitFor(store.registerAccount(email, testPassword(), std::nullopt)).kind(),
             AuthStore::RegisterResult::Kind::signedIn);
    store.endLocalSession();
    QVERIFY(!store.passwordNotice());

    QCoro::waitFor(store.signIn(email, testPassword()));

    // The session works for this run, from memory.
    QVERIFY(store.isSignedIn());
    QVERIFY(QCoro::waitFor(store.validToken(30)));
    QVERIFY(!QCoro::waitFor(AuthStore::rememberedPassword()));
    QTRY_VERIFY(store.passwordNotice());
    QVERIFY2(store.passwordNotice()->startsWith(QStringLiteral("Your password was not remembered")),
             qPrintable(*store.passwordNotice()));

    // Without remember me there is nothing to tell.
    store.setRememberMe(false);
    QCoro::waitFor(store.signIn(email, testPassword()));
    QVERIFY(!store.passwordNotice());
}

// Nothing was stored, so nothing is left to remove and nothing can be
// restored: the sign-in screen says nothing, after the sign-out or at the
// next launch. The sign-out stays recorded, so that a keyring that comes
// later is cleaned before anything is restored from it.
void NoKeyringTest::signOutSaysNothing()
{
    Supabase client(addressOf(*m_server));
    auto service = std::make_shared<RecordingAuthService>(client);
    {
        AuthStore store(service);
        QCOMPARE(QCoro::waitFor(store.registerAccount(freshEmail(QStringLiteral("nokeyringout")),
                                                      testPassword(), std::nullopt))
                     .kind(),
                 AuthStore::RegisterResult::Kind::signedIn);
        QCoro::waitFor(store.signOut());
        QVERIFY(!store.isSignedIn());
        keychainSettled();
        QCOMPARE(store.lastError(), std::nullopt);
    }
    QVERIFY(PendingSignOut::stored().items.contains(KeychainItems::session()));

    const int refreshes = service->refreshCount;
    AuthStore next(service);
    QCoro::waitFor(next.restore());
    QVERIFY(!next.isSignedIn());
    QCOMPARE(next.lastError(), std::nullopt);
    QCOMPARE(service->refreshCount, refreshes);
    QVERIFY(PendingSignOut::stored().items.contains(KeychainItems::session()));
}

VORNELO_TEST_GUILESS_MAIN(NoKeyringTest)
#include "tst_nokeyring.moc"
