/*
 * Drives AuthStore::signInWithOAuth through a real WebAuthDialog against a local TestServer and
 * checks the state the store is left in. Each test starts the sign-in as a coroutine and then
 * spins the Qt event loop until a flag is set, because the web view needs that loop to load its
 * pages. The service made in initTestCase is shared by the tests, except the last, which starts
 * its own server without --test-sign-in. The main function does the web engine setup that has to
 * come before QApplication.
 */
#include "AccountsFixture.h"
#include "accounts/browser/WebAuthDialog.h"
#include "support/TestMain.h"
#include "text/Loc.h"

#include <QApplication>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Runs a browser sign-in and sets `done` when it has ended.
QCoro::Task<void> signInAndFlag(AuthStore& store, QString provider, bool& done)
{
    // The store and the flag are held by reference across this wait, so both must outlive the
    // task; the provider is copied into it. The flag tells only that the sign-in ended, not how.
    co_await store.signInWithOAuth(provider);
    done = true;
}

} // namespace

// Browser sign-in end to end: the sign-in window opens the server's
// authorize page, the test types the address the provider would report,
// the page redirects to "vornelo://auth-callback" and the store exchanges
// the code for a session.
class BrowserSignInTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signsInThroughTheAuthorizePage();
    void closingTheWindowIsACancel();
    void serverWithoutTheTestPageFailsTheSignIn();

private:
    // A store whose browser sign-ins open a WebAuthDialog that `act` drives.
    std::unique_ptr<AuthStore> makeStore(std::function<void(WebAuthDialog&)> act);

    // Declared in order of dependence: members are destroyed in reverse, so the service goes
    // before the client it was built on, and the client before its server.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Supabase> m_client;
    std::shared_ptr<RecordingAuthService> m_service;
};

void BrowserSignInTest::initTestCase()
{
    // The failure texts compared below are English, so the language is fixed in the stored setting
    // and in the running Loc.
    UserDefaults::open().setValue(QStringLiteral("ui_language"), QStringLiteral("en"));
    Loc::shared().setLang(QStringLiteral("en"));
    m_server = std::make_unique<TestServer>(QStringList{QStringLiteral("--test-sign-in")});
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<Supabase>(addressOf(*m_server));
    m_service = std::make_shared<RecordingAuthService>(*m_client);
}

std::unique_ptr<AuthStore> BrowserSignInTest::makeStore(std::function<void(WebAuthDialog&)> act)
{
    auto store = std::make_unique<AuthStore>(m_service);
    // The factory may run long after makeStore has returned, so it keeps its own copy of `act`.
    // `act` connects its handlers before the store gets the dialog, so no page load is missed.
    store->setBrowserSessionFactory([act]() -> std::unique_ptr<BrowserAuthSession> {
        auto dialog = std::make_unique<WebAuthDialog>();
        act(*dialog);
        return dialog;
    });
    return store;
}

void BrowserSignInTest::signsInThroughTheAuthorizePage()
{
    const QString email = freshEmail(QStringLiteral("browser"));
    // The address is pasted into a quoted JavaScript string, so it must not contain a single quote
    // or a backslash.
    const QString fill = QStringLiteral("document.getElementById('email').value = '%1';"
                                        "document.getElementById('name').value = 'Grace Hopper';"
                                        "document.querySelector('form').submit();")
                             .arg(email);
    bool submitted = false;
    std::unique_ptr<AuthStore> store = makeStore([fill, &submitted](WebAuthDialog& dialog) {
        QObject::connect(
            dialog.view(), &QWebEngineView::loadFinished, &dialog, [&dialog, fill, &submitted](bool ok) {
                // loadFinished comes for every page the view loads. The path check picks the
                // authorize page and the flag keeps the form from being submitted twice.
                if (ok && !submitted && dialog.view()->url().path() == QLatin1String("/auth/v1/authorize")) {
                    submitted = true;
                    dialog.view()->page()->runJavaScript(fill);
                }
            });
    });

    bool done = false;
    QCoro::Task<void> signIn = signInAndFlag(*store, QStringLiteral("google"), done);
    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);

    QVERIFY(submitted);
    QVERIFY2(!store->lastError(), qPrintable(store->lastError().value_or(QString())));
    QVERIFY(store->isSignedIn());
    QVERIFY(!store->isWorking());
    QCOMPARE(store->email(), email);
    QVERIFY(store->userId());
    QCOMPARE(store->oauthDisplayNameGuess(), QStringLiteral("Grace Hopper"));
    QVERIFY(QCoro::waitFor(store->validToken(30)));
}

void BrowserSignInTest::closingTheWindowIsACancel()
{
    std::unique_ptr<AuthStore> store = makeStore([](WebAuthDialog& dialog) {
        // Rejecting on the first finished load, good or bad, makes sure the window was in use when
        // it closed.
        QObject::connect(dialog.view(), &QWebEngineView::loadFinished, &dialog,
                         [&dialog] { dialog.reject(); });
    });
    bool done = false;
    QCoro::Task<void> signIn = signInAndFlag(*store, QStringLiteral("apple"), done);
    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
    QVERIFY(!store->isSignedIn());
    QVERIFY(!store->isWorking());
    // A cancel is told from a failure by the empty error.
    QVERIFY(!store->lastError());

    // Without a window to show, the sign-in fails with the provider's text.
    AuthStore windowless(m_service);
    QCoro::waitFor(windowless.signInWithOAuth(QStringLiteral("apple")));
    QCOMPARE(windowless.lastError(), QStringLiteral("Apple Sign In failed. Try again in a moment."));
}

void BrowserSignInTest::serverWithoutTheTestPageFailsTheSignIn()
{
    // As scripts/run and the application start it: no provider is configured.
    TestServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    Supabase client(addressOf(server));
    AuthStore store(std::make_shared<RecordingAuthService>(client));
    // Nothing drives this dialog, so the sign-in has to end by itself when the server does not
    // offer the page.
    store.setBrowserSessionFactory([] { return std::make_unique<WebAuthDialog>(); });
    bool done = false;
    QCoro::Task<void> signIn = signInAndFlag(store, QStringLiteral("google"), done);
    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
    QVERIFY(!store.isSignedIn());
    QCOMPARE(store.lastError(), QStringLiteral("Google Sign In failed. Try again in a moment."));
}

namespace {

int browserSignInTestMain(int argc, char** argv)
{
    // Chromium does not start its sandbox as root. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") && geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt wants custom URL schemes and shared OpenGL contexts set up before the application object
    // exists, so these lines cannot move below it.
    WebAuthDialog::registerCallbackScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    BrowserSignInTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(BrowserSignInTest, browserSignInTestMain)

#include "tst_browsersignin.moc"
