/*
 * Drives the sign-in screen with key presses and mouse clicks against a running test server, and
 * checks both what the screen shows and what the account store behind it holds. A test makes its
 * own AuthStore and lays a screen over it, while the server and one AppStore are shared by the
 * whole run. Where an account must exist beforehand, a second store usually signs it up and the
 * session items are then cleared, so that the store under test starts signed out. The keyring and
 * the interface language outlive a test too, which is why they are reset around every run. The
 * program brings its own main, because the web engine needs settings made before the application
 * object exists.
 */
#include "ScreensFixture.h"
#include "accounts/SecretServiceProcess.h"
#include "accounts/browser/WebAuthDialog.h"
#include "accounts/views/AuthField.h"
#include "accounts/views/LanguagePill.h"
#include "accounts/views/PasswordNoticeBar.h"
#include "accounts/views/ProviderButtons.h"
#include "accounts/views/ResendConfirmationButton.h"
#include "accounts/views/SignInScreen.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/FeatureTexts.h"
#include "ui/Accessibility.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

// The sign-in screen driven like a user drives it, against vornelo-server.
class SignInScreenTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The AppStore made here serves all of them, so what one test
    // leaves in it is still there in the next.
    void initTestCase()
    {
        m_fx.start();
        m_store = std::make_unique<AppStore>();
        // As the program does at its start: what assistive tools read of the controls.
        Accessibility::install();
    }
    // Qt Test calls init() before and cleanup() after every data row, also when a check has failed
    // and left the test early. A test may therefore switch the language and simply return.
    void init() { clearSessionItems(); }
    void cleanup() { Loc::shared().setLang(u"en"_s); }

    void signIn_data();
    void signIn();
    void emptyFieldsKeepTheButtonDisabled_data();
    void emptyFieldsKeepTheButtonDisabled();
    void returnSignsInFromThePasswordFieldOnly();
    void rememberedAccountFillsOnlyEmptyFields();
    void keyringLeftoversOfASignOutAreNotOffered_data();
    void keyringLeftoversOfASignOutAreNotOffered();
    void unconfirmedAddressOffersResendWithCountdown();
    void rebuiltScreenKeepsTheResendOffer();
    void forgotPasswordShowsTheConfirmation();
    void languagePillChangesTheProfile();
    void providerButtonsSignInThroughTheAuthorizePage();
    void aStalledKeyringDoesNotHoldTheSignIn_data();
    void aStalledKeyringDoesNotHoldTheSignIn();

private:
    // The screen works on the stores it is given by reference, so callers declare the AuthStore
    // before the screen and it is destroyed after it. A window that never appears ends the run
    // with qFatal, since QVERIFY returns without a value and cannot be used in a function that
    // returns a pointer.
    std::unique_ptr<SignInScreen> showScreen(AuthStore& auth)
    {
        auto screen = std::make_unique<SignInScreen>(auth, *m_store);
        screen->resize(900, 780);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()))
            qFatal("the sign-in screen was not shown");
        return screen;
    }

    // Replaces what both fields hold, including anything filled in from the keyring. An empty
    // string sends no key at all and leaves its field empty.
    static void type(SignInScreen& screen, const QString& email, const QString& password)
    {
        screen.emailField()->clear();
        screen.passwordField()->clear();
        QTest::keyClicks(screen.emailField(), email);
        QTest::keyClicks(screen.passwordField(), password);
    }

    // Makes the server forget that it mailed `email` recently.
    void ageMailsTo(const TestServer& server, const QString& email)
    {
        // Works on the server's own database file, next to the running server. An UPDATE that
        // matches no row also counts as SQLITE_OK, so an address the server never mailed would
        // show up only in the caller's later checks.
        sqlite3* db = nullptr;
        QVERIFY(sqlite3_open(server.dataFile().toUtf8().constData(), &db) == SQLITE_OK);
        // The server may hold a lock on the file at this moment: wait up to five seconds for it
        // instead of failing at once with a busy error.
        sqlite3_busy_timeout(db, 5000);
        const QByteArray sql = "UPDATE auth_outbox SET created_at = '2000-01-01T00:00:00.000000+00:00' "
                               "WHERE recipient = '" +
                               email.toUtf8() + "'";
        char* message = nullptr;
        const int status = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
        // The text is copied before sqlite3_free releases it, and the database is closed before
        // the check, because a failing QVERIFY2 returns right there.
        const QString error = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
        QVERIFY2(status == SQLITE_OK, qPrintable(error));
    }

    // Members are destroyed in reverse order, so the fixture declared first outlives the AppStore
    // below.
    ScreensFixture m_fx;
    std::unique_ptr<AppStore> m_store; // made once the backend is known
};

// The situation word steers signIn(): "unreachable" changes the store, "throttled" uses up
// attempts first, and "right" types the real password. Any other word runs like "wrong", with a
// real account and a bad password.
void SignInScreenTest::signIn_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("error"); // empty: signed in
    QTest::newRow("right password") << u"right"_s << QString();
    QTest::newRow("wrong password") << u"wrong"_s << u"Wrong email or password."_s;
    QTest::newRow("too many attempts")
        << u"throttled"_s << u"Too many attempts. Wait a moment, then try again."_s;
    QTest::newRow("no server") << u"unreachable"_s << u"No connection. Check your internet and try again."_s;
}

void SignInScreenTest::signIn()
{
    QFETCH(QString, situation);
    QFETCH(QString, error);
    std::unique_ptr<AuthStore> auth =
        situation == u"unreachable" ? ScreensFixture::unreachableAuth() : m_fx.makeAuth();
    // Without a server no account can be made, so the "unreachable" row keeps this made-up
    // address. The other rows replace it with one that was really signed up.
    QString email = freshEmail(u"nobody"_s);
    if (situation != u"unreachable") {
        // Signing up leaves a store signed in, so a separate one does it. Otherwise auth would
        // already hold a session and isSignedIn() would say nothing about the click.
        std::unique_ptr<AuthStore> owner = m_fx.makeAuth();
        email = ScreensFixture::signUp(*owner, u"signin"_s);
        clearSessionItems();
    }
    // Ten refused attempts go straight through the store. The eleventh comes from the screen, and
    // that is the one whose error text is compared.
    if (situation == u"throttled") {
        for (int i = 0; i < 10; ++i)
            QCoro::waitFor(auth->signIn(email, u"not the password"_s));
    }
    const QString password = situation == u"right" ? testPassword() : u"not the password"_s;
    std::unique_ptr<SignInScreen> screen = showScreen(*auth);
    type(*screen, email, password);
    QVERIFY(clickNamed(screen.get(), u"Sign in"_s));
    // The condition is tested at once and then again while events run. It waits for the answer
    // only because the click has already set the store working by the time it returns.
    QTRY_VERIFY(!auth->isWorking());

    if (error.isEmpty()) {
        QVERIFY2(!auth->lastError(), qPrintable(auth->lastError().value_or(QString())));
        QVERIFY(auth->isSignedIn());
        QCOMPARE(auth->email(), email);
        return;
    }
    QVERIFY(!auth->isSignedIn());
    QCOMPARE(shownText(screen.get(), u"Error"_s), error);
    // An assistive tool reads the refusal whole, not its kind alone.
    QLabel* line = nullptr;
    // The label goes by two names: its own accessibleName() is the bare word "Error", by which it
    // is found here, while its accessible interface has to answer with the whole message.
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        if (label->accessibleName() == u"Error"_s)
            line = label;
    }
    QVERIFY(line);
    QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name), error);
    // What the user typed stays for the next try.
    QCOMPARE(screen->emailField()->text(), email);
    QCOMPARE(screen->passwordField()->text(), password);
    // The offer to resend belongs to the unconfirmed address alone;
    // unconfirmedAddressOffersResendWithCountdown covers the case where it does appear.
    QVERIFY(!screen->resendButton());
    QVERIFY(screen->signInButton()->isEnabled());
}

// The two buttons follow different rules: signing in needs text in both fields, a reset link needs
// only the address. So "no password" gives false and true, while "no e-mail" gives false for both.
void SignInScreenTest::emptyFieldsKeepTheButtonDisabled_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("forgotEnabled");
    QTest::newRow("both empty") << QString() << QString() << false << false;
    QTest::newRow("no password") << u"ada@example.com"_s << QString() << false << true;
    QTest::newRow("no e-mail") << QString() << u"secret"_s << false << false;
    // Spaces count as typed for the button; the check on pressing refuses them.
    QTest::newRow("spaces only") << u"   "_s << u"secret"_s << true << true;
}

void SignInScreenTest::emptyFieldsKeepTheButtonDisabled()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    QFETCH(bool, forgotEnabled);
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    std::unique_ptr<SignInScreen> screen = showScreen(*auth);
    type(*screen, email, password);
    QCOMPARE(screen->signInButton()->isEnabled(), enabled);
    QCOMPARE(screen->forgotPasswordButton()->isEnabled(), forgotEnabled);
    // Only the "spaces only" row gets past this point. Its button can be pressed, and the press
    // must end in a message without a request being started, so the checks below need no waiting.
    if (!enabled)
        return;
    QVERIFY(clickNamed(screen.get(), u"Sign in"_s));
    QCOMPARE(shownText(screen.get(), u"Error"_s), u"Fill in both email and password."_s);
    QVERIFY(!auth->isWorking());
    QVERIFY(!auth->isSignedIn());
}

// Both fields are filled and the button could be pressed, so the field that has the focus makes
// the only difference. The e-mail field comes first: once signed in, a Return that wrongly did
// something could no longer be told from one that did nothing.
void SignInScreenTest::returnSignsInFromThePasswordFieldOnly()
{
    std::unique_ptr<AuthStore> owner = m_fx.makeAuth();
    const QString email = ScreensFixture::signUp(*owner, u"return"_s);
    clearSessionItems();
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    std::unique_ptr<SignInScreen> screen = showScreen(*auth);
    type(*screen, email, testPassword());

    screen->emailField()->setFocus();
    QTest::keyClick(screen->emailField(), Qt::Key_Return);
    QTest::qWait(200); // nothing marks a sign-in that never starts: room for one
    QVERIFY(!auth->isWorking());
    QVERIFY(!auth->isSignedIn());

    QTest::keyClick(screen->passwordField(), Qt::Key_Return);
    QTRY_VERIFY(auth->isSignedIn());
}

// Uses three screens in turn. The first signs in with the box ticked and so leaves the account in
// the keyring, the second must be filled from there, and the third already has an address typed in
// when it is shown.
void SignInScreenTest::rememberedAccountFillsOnlyEmptyFields()
{
    std::unique_ptr<AuthStore> owner = m_fx.makeAuth();
    const QString email = ScreensFixture::signUp(*owner, u"remembered"_s);
    clearSessionItems();
    {
        // Store and screen both end with this block, so whatever fills the next screen must have
        // been kept outside of them.
        std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
        std::unique_ptr<SignInScreen> screen = showScreen(*auth);
        QVERIFY(screen->rememberMeBox()->isChecked());
        // Clicks near the left edge, on the box itself. The widget can be wider than its box and
        // label, and a click in its middle could then hit empty space and toggle nothing.
        QTest::mouseClick(screen->rememberMeBox(), Qt::LeftButton, {},
                          QPoint(8, screen->rememberMeBox()->height() / 2));
        QVERIFY(!auth->rememberMe());
        // Space ticks the box again. This is needed for the rest of the test as well, since the
        // account must be remembered by the sign-in below.
        screen->rememberMeBox()->setFocus();
        QTest::keyClick(screen->rememberMeBox(), Qt::Key_Space);
        QVERIFY(auth->rememberMe());
        type(*screen, email, testPassword());
        QVERIFY(clickNamed(screen.get(), u"Sign in"_s));
        QTRY_VERIFY(auth->isSignedIn());
    }
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    SignInScreen untouched(*auth, *m_store);
    untouched.show();
    QVERIFY(QTest::qWaitForWindowExposed(&untouched));
    QTRY_COMPARE(untouched.emailField()->text(), email);
    QTRY_COMPARE(untouched.passwordField()->text(), testPassword());

    // Text the user typed before the screen appeared stays.
    SignInScreen typed(*auth, *m_store);
    // Key events go directly to the widget, so typing works before the window is shown. That is
    // why this screen is not made with showScreen().
    QTest::keyClicks(typed.emailField(), u"someone@example.com"_s);
    typed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&typed));
    // The password is awaited first. Once it has arrived the filling has taken place, so an
    // address still unchanged on the next line was really left alone and not just checked too
    // early.
    QTRY_COMPARE(typed.passwordField()->text(), testPassword());
    QCOMPARE(typed.emailField()->text(), u"someone@example.com"_s);
}

void SignInScreenTest::keyringLeftoversOfASignOutAreNotOffered_data()
{
    QTest::addColumn<bool>("signedOut");
    QTest::addColumn<bool>("offered");
    QTest::newRow("signed out") << true << false;
    QTest::newRow("another account added") << false << true;
}

// The session ended, and the keyring still holds the account's e-mail and
// password, as when removing them failed: the screen offers them only for an
// account that is still remembered, never for one signed out of.
void SignInScreenTest::keyringLeftoversOfASignOutAreNotOffered()
{
    QFETCH(bool, signedOut);
    QFETCH(bool, offered);
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    const QString email = ScreensFixture::signUp(*auth, u"leftover"_s);
    QVERIFY(auth->isSignedIn());
    if (signedOut) {
        QCoro::waitFor(auth->signOut());
    } else {
        // The account is marked as remembered while it is still the current one, and only then is
        // its session ended.
        auth->rememberCurrentAccount();
        auth->endLocalSession();
    }
    // Written after the session has ended, so that ending it cannot remove the items again. Both
    // rows now face the same keyring, and only the remembering differs. The stored session carries
    // the e-mail alone, its other two values being empty.
    QVERIFY(QCoro::waitFor(
        Keychain::set(KeychainItems::session(), StoredSession{std::nullopt, email, std::nullopt}.encode())));
    QVERIFY(QCoro::waitFor(Keychain::set(KeychainItems::password(), testPassword())));

    std::unique_ptr<SignInScreen> screen = showScreen(*auth);
    // The keyring answers in turn: after two reads of the test's own, the
    // screen's two (the e-mail, then the password) have come back.
    for (int read = 0; read < 2; ++read)
        QCoro::waitFor(Keychain::get(KeychainItems::session()));
    // For the signed-out row the expected text is empty, which holds from the very start. Without
    // the two reads above, that row would pass before the screen had its answers.
    QTRY_COMPARE(screen->emailField()->text(), offered ? email : QString());
    QCOMPARE(screen->passwordField()->text(), offered ? testPassword() : QString());
}

void SignInScreenTest::unconfirmedAddressOffersResendWithCountdown()
{
    // The countdown follows this clock, so a minute passes by calls to advance() and not by
    // waiting.
    TestClock clock(QDateTime::currentDateTimeUtc());
    // Passing true gives a store for the server that wants addresses confirmed, the one
    // m_fx.confirming() returns further down. Signing up there opens no session, so the same store
    // can go on to try the sign-in.
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth(true);
    const QString email = ScreensFixture::signUp(*auth, u"unconfirmed"_s);
    std::unique_ptr<SignInScreen> screen = showScreen(*auth);
    type(*screen, email, testPassword());
    QVERIFY(clickNamed(screen.get(), u"Sign in"_s));
    // The button does not exist until the refusal has come back, so the pointer is tested before
    // its visibility.
    QTRY_VERIFY(screen->resendButton() && screen->resendButton()->isVisible());
    QCOMPARE(shownText(screen.get(), u"Error"_s),
             u"Confirm your email address first. Check your inbox and your spam folder."_s);
    ResendConfirmationButton* resend = screen->resendButton();
    QCOMPARE(resend->button()->text(), u"Resend confirmation email"_s);

    // The sign-up mail has just gone out: the server refuses another for now,
    // and the button waits the same minute as after a send.
    QVERIFY(clickNamed(screen.get(), u"Resend confirmation email"_s));
    QTRY_VERIFY(!resend->isBusy());
    QCOMPARE(resend->error(), u"Too many emails were sent. Wait a minute, then try again."_s);
    QCOMPARE(resend->button()->text(), u"Resend in 60 s"_s);
    QVERIFY(!resend->button()->isEnabled());
    // The steps add up to the full minute: 60 - 1 leaves 59, 59 - 58 leaves 1, and the last second
    // brings back the plain caption and enables the button.
    clock.advance(1);
    QTRY_COMPARE(resend->button()->text(), u"Resend in 59 s"_s);
    clock.advance(58);
    QTRY_COMPARE(resend->button()->text(), u"Resend in 1 s"_s);
    clock.advance(1);
    QTRY_COMPARE(resend->button()->text(), u"Resend confirmation email"_s);
    QVERIFY(resend->button()->isEnabled());

    // Moving the test clock ends the wait in this program only. The server goes by the time stored
    // with the last mail, so that is set far back as well, or it would refuse again.
    ageMailsTo(m_fx.confirming(), email);
    QVERIFY(clickNamed(screen.get(), u"Resend confirmation email"_s));
    QTRY_VERIFY(!resend->isBusy());
    QCOMPARE(resend->info(), u"Confirmation email sent. Check your inbox and your spam folder."_s);
    QVERIFY(!resend->error());
    QCOMPARE(resend->button()->text(), u"Resend in 60 s"_s);

    // A new attempt clears the message and with it the offer to resend.
    QVERIFY(clickNamed(screen.get(), u"Sign in"_s));
    // The offer goes as soon as the new attempt starts, so there is nothing to wait for. The
    // pointer kept in resend must not be used after this.
    QVERIFY(!screen->resendButton());
    // Lets the running request end before the screen and the store are destroyed.
    QTRY_VERIFY(!auth->isWorking());
}

void SignInScreenTest::rebuiltScreenKeepsTheResendOffer()
{
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    // Only the store is prepared, with no request made, so the offer can come from nowhere but its
    // state. The message is English while the screen is built in Dutch: comparing it with the text
    // of the current language alone would miss it.
    auth->setLastError(signInMessageText(u"errEmailNotConfirmed"_s, u"en"_s));
    auth->setUnconfirmedEmail(u"ada@example.com"_s);
    // A screen made afresh while the error stands, as after a change of language.
    Loc::shared().setLang(u"nl"_s);
    SignInScreen screen(*auth, *m_store);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QVERIFY(screen.resendButton());
    QVERIFY(screen.resendButton()->isVisible());
    QCOMPARE(screen.resendButton()->email(), u"ada@example.com"_s);
}

void SignInScreenTest::forgotPasswordShowsTheConfirmation()
{
    std::unique_ptr<AuthStore> owner = m_fx.makeAuth();
    const QString email = ScreensFixture::signUp(*owner, u"forgot"_s);
    // Also matters for the first check on the button: an address filled in from the keyring would
    // enable it before anything was typed.
    clearSessionItems();
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    std::unique_ptr<SignInScreen> screen = showScreen(*auth);
    QVERIFY(!screen->forgotPasswordButton()->isEnabled());
    QTest::keyClicks(screen->emailField(), email);
    QVERIFY(clickNamed(screen.get(), u"Forgot password?"_s));
    QTRY_COMPARE(shownText(screen.get(), u"Information"_s), u"Check your inbox for the reset link."_s);
    QVERIFY(!auth->lastError());

    // A second request within the minute is refused: the red line joins the green one.
    QVERIFY(clickNamed(screen.get(), u"Forgot password?"_s));
    // Waits for any error text and does not compare its wording; what counts is that the earlier
    // confirmation is still shown beside it.
    QTRY_VERIFY(!shownText(screen.get(), u"Error"_s).isEmpty());
    QCOMPARE(shownText(screen.get(), u"Information"_s), u"Check your inbox for the reset link."_s);
}

// A choice made in the pill has to arrive in four places: the running language, the saved user
// setting, the profile in the AppStore and the profile row on the server. The first two are set at
// once, the others after a request, which is why only those are waited for.
void SignInScreenTest::languagePillChangesTheProfile()
{
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    ScreensFixture::signUp(*auth, u"pill"_s);
    QVERIFY(auth->isSignedIn());
    std::unique_ptr<SignInScreen> screen = showScreen(*auth);
    LanguagePill* pill = screen->languagePill();

    QTest::mouseClick(pill, Qt::LeftButton);
    QTRY_VERIFY(pill->popover());
    QVERIFY(clickNamed(pill->popover(), u"Nederlands"_s));
    QCOMPARE(Loc::shared().lang(), u"nl"_s);
    QCOMPARE(UserDefaults::open().value(u"ui_language"_s).toString(), u"nl"_s);
    QTRY_VERIFY(!pill->popover());
    // Waits for either outcome, so that a refused update ends the wait at once and the next check
    // can report its text.
    QTRY_VERIFY2(m_store->profile() || m_store->lastError(), "the profile update did not end");
    QVERIFY2(!m_store->lastError(), qPrintable(m_store->lastError().value_or(QString())));
    QCOMPARE(m_store->profile()->language, std::optional(u"nl"_s));
    QCOMPARE(ScreensFixture::profileRow(*auth)[u"language"_s].toString(), u"nl"_s);
    QCOMPARE(screen->passwordField()->placeholderText(), authScreenText(u"password"_s, Loc::shared().lang()));
    QCOMPARE(pill->shownLanguage().native, u"Nederlands"_s);

    // The keyboard way back: open, one row up, Return.
    pill->setFocus();
    QTest::keyClick(pill, Qt::Key_Space);
    QTRY_VERIFY(pill->popover());
    QTest::keyClick(pill->popover(), Qt::Key_Up);
    QTest::keyClick(pill->popover(), Qt::Key_Return);
    QCOMPARE(Loc::shared().lang(), u"en"_s);
    // The row is fetched anew on every try, until the server has taken the change.
    QTRY_COMPARE(ScreensFixture::profileRow(*auth)[u"language"_s].toString(), u"en"_s);
    QCOMPARE(screen->passwordField()->placeholderText(), u"Password"_s);
}

void SignInScreenTest::providerButtonsSignInThroughTheAuthorizePage()
{
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    const QString email = freshEmail(u"google"_s);
    bool cancel = true;
    // The factory runs once for each sign-in. It holds cancel by reference, so the test can change
    // it between the two, and copies it into closeIt, so that a dialog keeps the choice it was
    // opened with. Ownership goes to the caller; the handler keeps a plain pointer, and its
    // connection ends with the dialog.
    auth->setBrowserSessionFactory([email, &cancel]() -> std::unique_ptr<BrowserAuthSession> {
        auto dialog = std::make_unique<WebAuthDialog>();
        WebAuthDialog* shown = dialog.get();
        const bool closeIt = cancel;
        QObject::connect(
            shown->view(), &QWebEngineView::loadFinished, shown, [shown, email, closeIt](bool ok) {
                // The signal comes for every page loaded, including those after the form was sent.
                // Acting on the authorize page alone keeps the script from running on pages
                // without that form.
                if (!ok || shown->view()->url().path() != u"/auth/v1/authorize")
                    return;
                if (closeIt) {
                    shown->reject();
                    return;
                }
                shown->view()->page()->runJavaScript(u"document.getElementById('email').value = '%1';"
                                                     "document.querySelector('form').submit();"_s.arg(email));
            });
        return dialog;
    });
    std::unique_ptr<SignInScreen> screen = showScreen(*auth);

    // Closing the browser window is no failure: nothing is shown.
    QVERIFY(clickNamed(screen.get(), u"Continue with Apple"_s));
    // While one provider's sign-in is running, the other's button must not start a second one.
    QVERIFY(!screen->googleButton()->isEnabled());
    // The first page also has to start the web engine's processes, which can take longer than the
    // usual five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!auth->isWorking(), 60000);
    QVERIFY(!auth->isSignedIn());
    QVERIFY(!screen->errorLine()->isVisibleTo(screen.get()));

    cancel = false;
    QVERIFY(clickNamed(screen.get(), u"Continue with Google"_s));
    QTRY_VERIFY_WITH_TIMEOUT(auth->isSignedIn(), 60000);
    QCOMPARE(auth->email(), email);
    QVERIFY(!auth->lastError());
}

namespace {

// The order is fixed: the callback scheme has to be registered and the shared OpenGL contexts
// asked for before QApplication is built, as the web engine takes neither later. The test object
// is made after the application and so is destroyed before it, along with the stores it owns.
int signInScreenTestMain(int argc, char** argv)
{
    // Chromium refuses to start as root with its sandbox on. It is turned off for that user only,
    // and a value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") && geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    WebAuthDialog::registerCallbackScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    SignInScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

void SignInScreenTest::aStalledKeyringDoesNotHoldTheSignIn_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("waiting");
    QTest::newRow("English") << u"en"_s << u"Your password is not saved yet"_s;
    QTest::newRow("Dutch") << u"nl"_s << u"Je wachtwoord is nog niet bewaard"_s;
}

// Remember me on, and the keyring holds every answer (as it does while an
// unlock prompt waits, or when its service hangs): the sign-in goes through at
// once and the notice says that the password waits; once the keyring answers,
// the password is saved and the notice goes.
void SignInScreenTest::aStalledKeyringDoesNotHoldTheSignIn()
{
    QFETCH(QString, lang);
    QFETCH(QString, waiting);
    // The store that signs the account up lives only inside the lambda, so it is gone before the
    // items are cleared and the keyring is stopped.
    const QString email = [this] {
        std::unique_ptr<AuthStore> owner = m_fx.makeAuth();
        return ScreensFixture::signUp(*owner, u"stalled"_s);
    }();
    clearSessionItems();
    Loc::shared().setLang(lang);
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    auth->setRememberMe(true);
    std::unique_ptr<SignInScreen> screen = showScreen(*auth);
    QWidget window;
    auto* bars = new QVBoxLayout(&window);
    auto* notice = new PasswordNoticeBar(*auth);
    bars->addWidget(notice);
    window.show();
    // Lets earlier keyring work finish before the process is stopped, so that what waits
    // afterwards comes from this sign-in.
    keychainSettled();
    QVERIFY(!notice->isVisibleTo(&window));

    const pid_t keyring = secretServiceProcess();
    // Must hold before the signal is sent: kill() takes 0 as the whole process group and -1 as
    // every process it may signal.
    QVERIFY(keyring > 0);
    ::kill(keyring, SIGSTOP);
    // Every failing check below returns early. Without this guard the keyring would then stay
    // stopped and hold up the tests that follow.
    auto resume = qScopeGuard([keyring] { ::kill(keyring, SIGCONT); });
    type(*screen, email, testPassword());
    // Pressed through its accessor and not by name, because the caption changes with the language
    // of the row.
    screen->signInButton()->click();

    QTRY_VERIFY_WITH_TIMEOUT(auth->isSignedIn(), 10000);
    QVERIFY(!auth->isWorking());
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisibleTo(&window), 10000);
    QVERIFY2(notice->textLabel()->text().startsWith(waiting), qPrintable(notice->textLabel()->text()));
    QCOMPARE(QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name),
             notice->textLabel()->text());

    // The rest of the test needs the keyring awake, so it is resumed here and the guard has
    // nothing left to do.
    resume.dismiss();
    ::kill(keyring, SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisibleTo(&window), 20000);
    // Reads the password back from the keyring, since a notice that has gone does not by itself
    // show that anything was saved.
    QCOMPARE(QCoro::waitFor(AuthStore::rememberedPassword()), testPassword());
}

VORNELO_TEST_MAIN_FUNCTION(SignInScreenTest, signInScreenTestMain)

#include "tst_signinscreen.moc"
