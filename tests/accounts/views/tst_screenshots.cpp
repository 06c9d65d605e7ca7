/*
 * Renders the account screens to image files, once for each pairing of color scheme and language.
 * looks() supplies the rows to all tests, and the tag of the running row becomes the end of the
 * picture's name. A test applies the scheme and language, builds its screen, waits until it is
 * ready to be drawn and saves it. The servers in m_fx and the AppStore are made once and shared,
 * while session items are cleared before each row. The splash runs on stepped time, as its picture
 * is of a moment within an animation.
 */
#include "ScreensFixture.h"
#include "accounts/views/AccountDeletedAlert.h"
#include "accounts/views/AuthField.h"
#include "accounts/views/DataUpgradeView.h"
#include "accounts/views/DeleteAccountPanel.h"
#include "accounts/views/LanguagePill.h"
#include "accounts/views/RiseIn.h"
#include "accounts/views/SignInScreen.h"
#include "accounts/views/SignUpPages.h"
#include "accounts/views/SignUpWizard.h"
#include "accounts/views/SplashView.h"
#include "support/Screenshots.h"
#include "support/SteppedAnimations.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/UiTestSupport.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Pictures of every account screen in light and dark, English and Dutch,
// under build/screenshots/ (scripts/screenshots collects them).
class ScreenshotsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Started first, since it sets the backend address and the language before the AppStore is
        // made.
        m_fx.start();
        m_store = std::make_unique<AppStore>();
    }
    void init() { clearSessionItems(); }
    // Runs after a failed row too, so the next test does not inherit Dutch.
    void cleanup() { Loc::shared().setLang(u"en"_s); }

    // Qt Test pairs a test with its _data function by name; without one, QFETCH would find no
    // scheme or language.
    void splash_data() { looks(); }
    void splash();
    void dataUpgrade_data() { looks(); }
    void dataUpgrade();
    void signIn_data() { looks(); }
    void signIn();
    void signInUnconfirmed_data() { looks(); }
    void signInUnconfirmed();
    void signInBackendRefused_data() { looks(); }
    void signInBackendRefused();
    void languagePopover_data() { looks(); }
    void languagePopover();
    void signUpSteps_data() { looks(); }
    void signUpSteps();
    void signUpCheckEmail_data() { looks(); }
    void signUpCheckEmail();
    void deletion_data() { looks(); }
    void deletion();

private:
    static void looks()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<QString>("lang");
        // Gives four rows: light-en, light-nl, dark-en and dark-nl.
        for (const auto& [scheme, schemeName] :
             {std::pair{ColorScheme::light, u"light"_s}, std::pair{ColorScheme::dark, u"dark"_s}}) {
            for (const QString& lang : {u"en"_s, u"nl"_s})
                QTest::addRow("%s-%s", qPrintable(schemeName), qPrintable(lang)) << scheme << lang;
        }
    }

    // "name-light-en" for the current row.
    static QString pictureName(const QString& screen)
    {
        // The tag exists only while a row runs: "splash" in row dark-nl becomes "splash-dark-nl".
        return screen + u"-"_s + QString::fromLatin1(QTest::currentDataTag());
    }

    // A failed check here marks the row as failed but returns only from this helper, so the
    // calling test goes on. The same holds for showAndSettle.
    static void save(QWidget* widget, const QString& screen)
    {
        QVERIFY2(!Screenshots::save(widget, pictureName(screen)).isNull(), qPrintable(pictureName(screen)));
    }

    // Whether the screen's entrance and slides have ended and it is laid out.
    static bool settled(const QWidget* widget)
    {
        // A RiseEffect anywhere below the widget counts as an entrance still running. All three
        // conditions must hold at the same moment.
        return widget->findChildren<RiseEffect*>().isEmpty() && Screenshots::still(widget) &&
               Screenshots::laidOut(widget);
    }

    static void showAndSettle(QWidget* widget)
    {
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QTRY_VERIFY(settled(widget));
    }

    // Walks a new wizard from its first page to `step`, filling what the pages on the way ask for.
    // It stops on arrival, so the fields of `step` itself are still empty. Steps without a case
    // are passed with their defaults.
    std::unique_ptr<SignUpWizard> wizardAt(AuthStore& auth, int step)
    {
        auto wizard = std::make_unique<SignUpWizard>(auth, *m_store);
        wizard->show();
        // Looks the field up on the current page each time, since the page changes with the step.
        // Names are the translated labels, so they must come from the same language as the wizard;
        // an unknown name types nothing.
        auto type = [&wizard](const QString& field, const QString& text) {
            if (auto* entry = byName<AuthField>(wizard->page(), field))
                QTest::keyClicks(entry, text);
        };
        const QStringList fields = {authScreenText(u"fullName"_s, Loc::shared().lang()),
                                    authScreenText(u"email"_s, Loc::shared().lang()),
                                    authScreenText(u"password"_s, Loc::shared().lang())};
        // Each pass must leave its step, so the typed values have to satisfy the wizard's checks.
        while (wizard->step() < step) {
            switch (wizard->step()) {
            case 0:
                type(authScreenText(u"fullName"_s, Loc::shared().lang()), u"Ada Lovelace"_s);
                break;
            case 1:
                // A new address for each walk, because a wizard that goes on to finish registers
                // it with a server that keeps its accounts between rows.
                type(authScreenText(u"email"_s, Loc::shared().lang()), freshEmail(u"picture"_s));
                break;
            case 2:
                type(authScreenText(u"password"_s, Loc::shared().lang()), testPassword());
                type(authScreenText(u"confirmPassword"_s, Loc::shared().lang()), testPassword());
                break;
            default:
                break;
            }
            wizard->advanceOrFinish();
        }
        return wizard;
    }

    ScreensFixture m_fx;
    std::unique_ptr<AppStore> m_store;
    TestClock m_clock{QDateTime(QDate(2026, 5, 4), QTime(9, 41, 7), Qt::UTC)};
};

void ScreenshotsTest::splash()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, lang);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(lang);
    // Made before the splash, so that the splash's animations start under it. The picture then
    // shows a chosen moment and does not depend on the speed of the machine.
    SteppedAnimations time;
    SplashView splash([] {});
    splash.resize(900, 640);
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // There must be a running animation before time is stepped, or the step would move nothing.
    QTRY_VERIFY(time.isRunning());
    time.step(1200); // every part in, before the picture grows and fades
    save(&splash, u"splash"_s);
}

void ScreenshotsTest::dataUpgrade()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, lang);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(lang);
    DataUpgradeView upgrade;
    // A value between the ends, so the picture shows work in progress.
    upgrade.setDone(0.42);
    upgrade.resize(520, 400);
    upgrade.show();
    QVERIFY(QTest::qWaitForWindowExposed(&upgrade));
    save(&upgrade, u"data-upgrade"_s);
}

void ScreenshotsTest::signIn()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, lang);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(lang);
    // Made before the screen, which takes it by reference, and so destroyed after it.
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    SignInScreen screen(*auth, *m_store);
    screen.resize(1100, 800);
    showAndSettle(&screen);
    save(&screen, u"sign-in"_s);
}

void ScreenshotsTest::signInUnconfirmed()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, lang);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(lang);
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    SignInScreen screen(*auth, *m_store);
    screen.resize(1100, 860);
    QTest::keyClicks(screen.emailField(), u"ada@example.com"_s);
    QTest::keyClicks(screen.passwordField(), testPassword());
    // No sign-in is sent: the message and the unconfirmed address are put on the store by hand,
    // with the address that was typed into the field.
    auth->setLastError(signInMessageText(u"errEmailNotConfirmed"_s, lang));
    auth->setUnconfirmedEmail(u"ada@example.com"_s);
    showAndSettle(&screen);
    save(&screen, u"sign-in-unconfirmed"_s);
}

// The local data service refused a data file of a newer release.
void ScreenshotsTest::signInBackendRefused()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, lang);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(lang);
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    // Filled in two passes: the path goes into the reason, then the finished reason into the
    // sentence around it. The path is only text, and no such file is needed.
    const QString reason = TextFill::braces(authScreenText(u"refusedNewerData"_s, lang),
                                            {{u"path"_s, u"/home/ada/.local/share/Vornelo/server.db"_s}});
    auth->setBackendUnavailable(
        TextFill::braces(authScreenText(u"backendRefused"_s, lang), {{u"reason"_s, reason}}));
    SignInScreen screen(*auth, *m_store);
    screen.resize(1100, 800);
    showAndSettle(&screen);
    save(&screen, u"sign-in-backend-refused"_s);
}

void ScreenshotsTest::languagePopover()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, lang);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(lang);
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    SignInScreen screen(*auth, *m_store);
    screen.resize(1100, 800);
    showAndSettle(&screen);
    screen.languagePill()->openPopover();
    // popover() may still be null, so it is tested first; settled() would otherwise be called on
    // nothing.
    QTRY_VERIFY(screen.languagePill()->popover() && settled(screen.languagePill()->popover()));
    save(screen.languagePill()->popover(), u"language-popover"_s);
    screen.languagePill()->popover()->close();
}

void ScreenshotsTest::signUpSteps()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, lang);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(lang);
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    // Each picture gets a wizard of its own, so nothing typed for one shows in the next. None of
    // them is finished, so no account is registered here.
    for (const auto& [step, name] : {std::pair{0, u"sign-up-name"_s}, std::pair{2, u"sign-up-password"_s},
                                     std::pair{3, u"sign-up-role"_s}, std::pair{6, u"sign-up-rate"_s}}) {
        std::unique_ptr<SignUpWizard> wizard = wizardAt(*auth, step);
        // Picks a role, so the picture shows a chosen one.
        if (step == 3)
            clickNamed(wizard->page(), authScreenText(u"roleAgency"_s, Loc::shared().lang()));
        // The advance goes from step 6 to 7 and back() returns to 6, so the picture shows the rate
        // after the page has accepted it.
        if (step == 6) {
            QTest::keyClicks(
                byName<AuthField>(wizard->page(), authScreenText(u"hourlyRate"_s, Loc::shared().lang())),
                u"62,50"_s);
            wizard->advanceOrFinish(); // the rate is fine: on to the last step and back
            wizard->back();
        }
        // wizardAt stops on reaching step 2, so both password fields are empty when this advance
        // is tried.
        if (step == 2)
            wizard->advanceOrFinish(); // a mismatch to show the message line
        QTRY_VERIFY(settled(wizard.get()));
        save(wizard.get(), name);
    }
}

void ScreenshotsTest::signUpCheckEmail()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, lang);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(lang);
    // The server that asks for confirmation is needed here; the plain one would sign the account
    // in at once.
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth(true);
    std::unique_ptr<SignUpWizard> wizard = wizardAt(*auth, 7);
    // At step 7, the last, this call sends the registration instead of turning a page, hence the
    // longer wait for the server's answer.
    wizard->advanceOrFinish();
    QTRY_VERIFY_WITH_TIMEOUT(wizard->isSent(), 20000);
    QTRY_VERIFY(settled(wizard.get()));
    save(wizard.get(), u"sign-up-check-email"_s);
}

void ScreenshotsTest::deletion()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, lang);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(lang);
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    // The plain server signs the new account in at once, so the panel and the sheet have a user to
    // delete.
    ScreensFixture::signUp(*auth, u"pictured"_s);

    // Never clicked, so it needs no altered transfer.
    DeleteAccountPanel idle(*auth, false);
    idle.resize(460, 120);
    showAndSettle(&idle);
    save(&idle, u"delete-account-panel"_s);

    // Takes the request by value and changes the port of that copy. It captures nothing, so no
    // local has to outlive the request.
    auto offline = [](Supabase::PreparedRequest request) -> QCoro::Task<HttpAnswer> {
        QUrl url = request.request.url();
        url.setPort(9);
        request.request.setUrl(url);
        co_return co_await AccountDeletion::live(request);
    };
    DeleteAccountSheet sheet(*auth, offline);
    showAndSettle(&sheet);
    save(&sheet, u"delete-account-sheet"_s);
    // Presses the real button by its translated name. The request does not reach the server, so
    // the account stays and the sheet shows its failure for the second picture.
    clickNamed(&sheet, consentText(u"deleteAccountPermanent"_s, lang));
    QTRY_VERIFY_WITH_TIMEOUT(sheet.panel()->failure(), 20000);
    QTRY_VERIFY(settled(&sheet));
    save(&sheet, u"delete-account-sheet-offline"_s);

    QMessageBox* alert = AccountDeletedAlert::show(nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    save(alert, u"account-deleted-alert"_s);
    // Closed by hand, so that it does not stay on screen into the next row.
    alert->close();
}

VORNELO_TEST_MAIN(ScreenshotsTest)
#include "tst_screenshots.moc"
