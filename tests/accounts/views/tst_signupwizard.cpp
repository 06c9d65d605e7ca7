/*
 * Walks through the eight steps of the sign-up wizard with typed text and clicks, and checks where
 * the answers end up: in the profile row on the server, in the user settings while an address
 * awaits confirmation, or still in the wizard after a refusal. Steps count from 0 in step() and
 * from 1 in the caption. Steps 0 to 2 (name, e-mail, password) are required, and steps 3 to 7
 * (role, tracking, team size, rate, referral) may stay empty. The helpers act on the page now
 * shown, so a test has to move through the steps in order.
 */
#include "ScreensFixture.h"
#include "accounts/SignUpForm.h"
#include "accounts/views/AuthField.h"
#include "accounts/views/SignUpPages.h"
#include "accounts/views/SignUpWizard.h"
#include "support/ServerDataFile.h"
#include "support/TestMain.h"
#include "text/FeatureTexts.h"

#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// The sign-up wizard from its first step to the profile row or the kept
// answers, against vornelo-server.
class SignUpWizardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_fx.start();
        m_store = std::make_unique<AppStore>();
    }
    // Answers waiting for a confirmation are kept in the user settings and so outlive a test. They
    // are removed here because backAndReturn checks that none were written.
    void init()
    {
        clearSessionItems();
        UserDefaults::open().remove(SignUpForm::pendingKey());
    }

    void answersReachTheProfile();
    void invalidAnswersKeepTheStep();
    void badRateSkippedIsCaughtAtTheEnd();
    void confirmationNeededKeepsTheAnswers();
    void takenAddressGoesBackToTheEmailStep();
    void backAndReturn();
    void providerFailureShowsOnTheFirstStep();

private:
    std::unique_ptr<SignUpWizard> open(AuthStore& auth)
    {
        auto wizard = std::make_unique<SignUpWizard>(auth, *m_store);
        wizard->show();
        if (!QTest::qWaitForWindowExposed(wizard.get()))
            qFatal("the wizard was not shown");
        return wizard;
    }

    // Searches the current page only and returns false when the field is not there, so that the
    // caller's QVERIFY fails on its own line. Nothing is cleared first: the keys add to what was
    // typed before, and several tests build on that.
    static bool typeInto(SignUpWizard& wizard, const QString& field, const QString& text)
    {
        auto* entry = byName<AuthField>(wizard.page(), field);
        if (!entry)
            return false;
        QTest::keyClicks(entry, text);
        return true;
    }

    // True means that the button was pressed, not that the wizard moved on: a refused answer keeps
    // the step, so callers check step() or the message as well. A click on a disabled button would
    // do nothing and go unnoticed, hence the test before it.
    static bool next(SignUpWizard& wizard)
    {
        if (!wizard.primaryButton()->isEnabled())
            return false;
        QTest::mouseClick(wizard.primaryButton(), Qt::LeftButton);
        return true;
    }

    // Fills the three required steps and moves on to step 3.
    static void passTheRequiredSteps(SignUpWizard& wizard, const QString& email)
    {
        // The blanks around the name and the address must not reach the account:
        // answersReachTheProfile expects both without them, while answers() still holds the name
        // as typed.
        QVERIFY(typeInto(wizard, u"Full name"_s, u"  Ada Lovelace "_s));
        QVERIFY(next(wizard));
        QVERIFY(typeInto(wizard, u"Email"_s, u" "_s + email + u"\t"_s));
        QVERIFY(next(wizard));
        QVERIFY(typeInto(wizard, u"Password"_s, testPassword()));
        QVERIFY(typeInto(wizard, u"Confirm password"_s, testPassword()));
        QVERIFY(next(wizard));
        QCOMPARE(wizard.step(), 3);
    }

    // Gives an empty string while the line is hidden, even if its label still holds an old text.
    static QString message(SignUpWizard& wizard)
    {
        return wizard.page()->messageLine()->isVisibleTo(wizard.page()) ? wizard.page()->messageLine()->text()
                                                                        : QString();
    }

    ScreensFixture m_fx;
    std::unique_ptr<AppStore> m_store; // made once the backend is known
};

void SignUpWizardTest::answersReachTheProfile()
{
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    std::unique_ptr<SignUpWizard> wizard = open(*auth);
    QSignalSpy closed(wizard.get(), &QDialog::finished);
    QCOMPARE(wizard->counter()->text(), u"Step 1 of 8"_s);
    // The bar counts the step being shown, so the first is (0 + 1) / 8 and the last is 8 / 8,
    // which is 1.0.
    QCOMPARE(wizard->progressTarget(), 1.0 / 8);
    const QString email = freshEmail(u"wizard"_s);
    passTheRequiredSteps(*wizard, email);

    QVERIFY(wizard->skipButton()->isVisible());
    QVERIFY(clickNamed(wizard->page(), u"Agency / studio"_s));
    QVERIFY(next(*wizard));
    // The skipped step 4 still shows up in the row below, as an empty "track".
    QTest::mouseClick(wizard->skipButton(), Qt::LeftButton); // nothing to track
    // The caption has a long dash, while the value stored for it is "2-5" with a plain hyphen.
    QVERIFY(clickNamed(wizard->page(), u"2–5"_s));
    QVERIFY(next(*wizard));
    QCOMPARE(wizard->step(), 6);
    // A decimal comma is accepted: "62,50" has to arrive on the server as the number 62.5.
    QVERIFY(typeInto(*wizard, u"Hourly rate (optional)"_s, u"62,50"_s));
    QVERIFY(clickNamed(wizard->page(), u"USD"_s));
    QVERIFY(next(*wizard));
    QCOMPARE(wizard->counter()->text(), u"Step 8 of 8"_s);
    QCOMPARE(wizard->progressTarget(), 1.0);
    QVERIFY(!wizard->skipButton()->isVisible());
    QCOMPARE(wizard->primaryButton()->text(), u"Create account"_s);
    QVERIFY(clickNamed(wizard->page(), u"Friend or colleague"_s));
    QVERIFY(next(*wizard));

    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 20000);
    QCOMPARE(closed.first().first().toInt(), int(QDialog::Accepted));
    QVERIFY(auth->isSignedIn());
    QCOMPARE(auth->email(), email);
    QVERIFY2(!m_store->lastError(), qPrintable(m_store->lastError().value_or(QString())));
    // Read from the server and not from the AppStore, so it shows what was really saved. The
    // store's own copy is checked at the end.
    const QJsonObject row = ScreensFixture::profileRow(*auth);
    QCOMPARE(row[u"display_name"_s].toString(), u"Ada Lovelace"_s);
    QCOMPARE(row[u"language"_s].toString(), u"en"_s);
    QCOMPARE(row[u"default_hourly_rate"_s].toDouble(), 62.5);
    QCOMPARE(row[u"currency"_s].toString(), u"USD"_s);
    QCOMPARE(row[u"onboarding_complete"_s].toBool(), true);
    QVERIFY(!row[u"timezone"_s].toString().isEmpty());
    // Comparing whole objects also rules out extra keys, and an answer that was not given must be
    // there as an empty string.
    QCOMPARE(row[u"onboarding"_s].toObject(), (QJsonObject{{u"role"_s, u"agency"_s},
                                                           {u"track"_s, u""_s},
                                                           {u"teamSize"_s, u"2-5"_s},
                                                           {u"referral"_s, u"friend"_s}}));
    QCOMPARE(m_store->profile().value().display_name, u"Ada Lovelace"_s);
}

void SignUpWizardTest::invalidAnswersKeepTheStep()
{
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    std::unique_ptr<SignUpWizard> wizard = open(*auth);
    QVERIFY(typeInto(*wizard, u"Full name"_s, u"   "_s));
    QVERIFY(next(*wizard));
    QCOMPARE(wizard->step(), 0);
    QCOMPARE(message(*wizard), u"What's your name?"_s);
    QVERIFY(typeInto(*wizard, u"Full name"_s, u"Ada"_s));
    QVERIFY(next(*wizard));
    QCOMPARE(message(*wizard), QString());

    QVERIFY(typeInto(*wizard, u"Email"_s, u"ada@example"_s));
    QVERIFY(next(*wizard));
    QCOMPARE(wizard->step(), 1);
    QCOMPARE(message(*wizard), u"Enter a valid email."_s);
    QVERIFY(typeInto(*wizard, u"Email"_s, u".com"_s));
    QVERIFY(next(*wizard));

    QVERIFY(typeInto(*wizard, u"Password"_s, u"1234567"_s));
    QVERIFY(typeInto(*wizard, u"Confirm password"_s, u"1234567"_s));
    QVERIFY(next(*wizard));
    // Both fields hold the same seven characters, so only the length can be refused. One more
    // character in the first field alone makes it long enough, and then the two no longer match.
    QCOMPARE(message(*wizard), u"Use at least 8 characters."_s);
    QVERIFY(typeInto(*wizard, u"Password"_s, u"8"_s));
    QVERIFY(next(*wizard));
    QCOMPARE(wizard->step(), 2);
    QCOMPARE(message(*wizard), u"Passwords don't match."_s);
    // The answers keep the leading blanks as typed, although a name of blanks alone was refused.
    QCOMPARE(wizard->answers().name, u"   Ada"_s);
    QCOMPARE(wizard->answers().email, u"ada@example.com"_s);
}

void SignUpWizardTest::badRateSkippedIsCaughtAtTheEnd()
{
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    std::unique_ptr<SignUpWizard> wizard = open(*auth);
    const QString email = freshEmail(u"badrate"_s);
    passTheRequiredSteps(*wizard, email);
    // Skips steps 3, 4 and 5, which leaves the wizard on step 6, the rate.
    for (int step = 3; step < 6; ++step)
        QTest::mouseClick(wizard->skipButton(), Qt::LeftButton);
    QVERIFY(typeInto(*wizard, u"Hourly rate (optional)"_s, u"-5"_s));
    // Skipping moves on without checking the field but keeps its text. The bad rate is found only
    // when the account is to be created, and the wizard then goes back from step 7 to step 6.
    QTest::mouseClick(wizard->skipButton(), Qt::LeftButton);
    QCOMPARE(wizard->step(), 7);
    QVERIFY(next(*wizard));
    QCOMPARE(wizard->step(), 6);
    QCOMPARE(message(*wizard), u"Enter a valid rate, for example 62.50."_s);
    QCOMPARE(byName<AuthField>(wizard->page(), u"Hourly rate (optional)"_s)->text(), u"-5"_s);
    QVERIFY(!wizard->isWorking());
    // Looks in the server's data file: no user with this address means that the answers were
    // checked before anything was sent.
    QCOMPARE(ServerDataFile(m_fx.plain().dataFile())
                 .count(u"SELECT count(*) FROM auth_users WHERE email = ?1"_s, email),
             0);
}

void SignUpWizardTest::confirmationNeededKeepsTheAnswers()
{
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth(true);
    std::unique_ptr<SignUpWizard> wizard = open(*auth);
    QSignalSpy closed(wizard.get(), &QDialog::finished);
    passTheRequiredSteps(*wizard, freshEmail(u"confirm"_s));
    QVERIFY(clickNamed(wizard->page(), u"Freelancer"_s));
    // Four presses lead from step 3 to step 7, leaving the steps after the role empty. The press
    // after the loop is the one that creates the account.
    for (int step = 3; step < 7; ++step)
        QVERIFY(next(*wizard));
    QVERIFY(next(*wizard));
    QTRY_VERIFY_WITH_TIMEOUT(wizard->isSent(), 20000);
    QVERIFY(!auth->isSignedIn());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(byName<QLabel>(wizard.get(), u"Check your email"_s)->text(),
             u"Almost there! Check your email to confirm, then sign in."_s);

    // With no session yet there is no profile to write to, so the answers are kept locally. The
    // comparison is exact, so neither the address nor the password may be among them. A rate left
    // empty is kept as "", and the currency is EUR without having been chosen.
    const QJsonObject kept =
        QJsonDocument::fromJson(UserDefaults::open().value(SignUpForm::pendingKey()).toByteArray()).object();
    QCOMPARE(kept, (QJsonObject{{u"display_name"_s, u"Ada Lovelace"_s},
                                {u"language"_s, u"en"_s},
                                {u"default_hourly_rate"_s, u""_s},
                                {u"currency"_s, u"EUR"_s},
                                {u"role"_s, u"freelancer"_s},
                                {u"track"_s, u""_s},
                                {u"teamSize"_s, u""_s},
                                {u"referral"_s, u""_s}}));
    QTest::mouseClick(wizard->successSignInButton(), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
}

void SignUpWizardTest::takenAddressGoesBackToTheEmailStep()
{
    std::unique_ptr<AuthStore> owner = m_fx.makeAuth();
    const QString email = ScreensFixture::signUp(*owner, u"taken"_s);
    clearSessionItems();
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    std::unique_ptr<SignUpWizard> wizard = open(*auth);
    passTheRequiredSteps(*wizard, email);
    QVERIFY(clickNamed(wizard->page(), u"Something else"_s));
    // Five presses: four move on to step 7 and the fifth sends the sign-up, which the server
    // refuses because the address is taken.
    for (int step = 3; step < 8; ++step)
        QVERIFY(next(*wizard));
    // The step stays at 7 until the refusal arrives, so waiting for step 1 as well keeps this from
    // passing too early.
    QTRY_VERIFY_WITH_TIMEOUT(!wizard->isWorking() && wizard->step() == 1, 20000);
    QCOMPARE(message(*wizard),
             u"An account with this email already exists. Sign in, or use a different email."_s);
    // Going back to the e-mail step must not cost the user the other answers; they are still there
    // as typed, blanks included.
    QCOMPARE(wizard->answers().name, u"  Ada Lovelace "_s);
    QCOMPARE(wizard->answers().role, u"other"_s);
    QCOMPARE(wizard->answers().password, testPassword());
    QVERIFY(!auth->isSignedIn());
}

void SignUpWizardTest::backAndReturn()
{
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    std::unique_ptr<SignUpWizard> wizard = open(*auth);
    QSignalSpy closed(wizard.get(), &QDialog::finished);
    passTheRequiredSteps(*wizard, freshEmail(u"back"_s));
    // Quick steps leave one page behind them, not a pile of pages half slid away.
    QTRY_COMPARE(wizard->findChildren<SignUpPage*>().size(), 1);
    QVERIFY(!byName<QPushButton>(wizard->page(), u"Sign in"_s)); // only on the first two steps
    QTest::mouseClick(wizard->backButton(), Qt::LeftButton);
    QCOMPARE(wizard->step(), 2);
    // The page is shown again with the text entered before, so going back loses nothing.
    QCOMPARE(byName<AuthField>(wizard->page(), u"Confirm password"_s)->text(), testPassword());

    // Return in a field neither checks nor moves on.
    auto* confirm = byName<AuthField>(wizard->page(), u"Confirm password"_s);
    confirm->setFocus();
    // Takes one character off, so the two passwords now differ. If Return did check the step, a
    // message would appear, and its absence is the proof.
    QTest::keyClick(confirm, Qt::Key_Backspace);
    QTest::keyClick(confirm, Qt::Key_Return);
    QCOMPARE(wizard->step(), 2);
    QCOMPARE(message(*wizard), QString());

    QTest::mouseClick(wizard->backButton(), Qt::LeftButton);
    QTest::mouseClick(wizard->backButton(), Qt::LeftButton);
    QCOMPARE(wizard->step(), 0);
    QVERIFY(byName<QPushButton>(wizard->page(), u"Sign in"_s));
    QCOMPARE(closed.count(), 0);
    // On the first step there is nowhere further back, so the button closes the wizard, and none
    // of the answers given so far are kept.
    QTest::mouseClick(wizard->backButton(), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(UserDefaults::open().contains(SignUpForm::pendingKey()), false);
}

void SignUpWizardTest::providerFailureShowsOnTheFirstStep()
{
    // A store without a browser window cannot start the sign-in: it fails with the provider's text.
    std::unique_ptr<AuthStore> auth = m_fx.makeAuth();
    std::unique_ptr<SignUpWizard> wizard = open(*auth);
    QVERIFY(clickNamed(wizard->page(), u"Continue with Apple"_s));
    // The failure uses the same message line as a wrong answer, so message() can read it, and the
    // wizard stays on its first step.
    QTRY_COMPARE(message(*wizard), u"Apple Sign In failed. Try again in a moment."_s);
    QCOMPARE(wizard->step(), 0);
}

VORNELO_TEST_MAIN(SignUpWizardTest)
#include "tst_signupwizard.moc"
