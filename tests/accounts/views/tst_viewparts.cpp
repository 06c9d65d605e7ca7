/*
 * Checks the widgets and helpers of the account screens: the moving backdrop, the rules and stored
 * form of the sign-up answers, the choice chips, the splash, the language pill and the data
 * upgrade screen. Calculations are tried with rows from the _data functions, which Qt Test runs
 * before the test function of the matching name. Tests that depend on a visible window wait until
 * it is exposed, then drive it with synthetic input or with time they move on themselves. The
 * interface language is one shared setting and goes back to English after each test, because the
 * expected messages are written in English.
 */
#include "accounts/AuthStore.h"
#include "accounts/SignUpForm.h"
#include "accounts/views/AuthBackdrop.h"
#include "accounts/views/DataUpgradeView.h"
#include "accounts/views/FlowChips.h"
#include "accounts/views/LanguagePill.h"
#include "accounts/views/SplashView.h"
#include "records/UserDefaults.h"
#include "store/AppStore.h"
#include "support/SteppedAnimations.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Counts the clicks that reach it.
class ClickTarget : public QWidget
{
public:
    int clicks = 0;

protected:
    // Doesn't call the base class, so the event stays accepted and stops here. Releases aren't
    // counted, so a press with its release makes one click.
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

} // namespace

// The parts of the account screens that need no server.
class ViewPartsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Loc::shared().setLang(u"en"_s); }
    // Qt Test runs this after each test function and each data row, so a test that leaves Loc in
    // another language, as the pill test does with German, can't change the texts the next one
    // expects.
    void cleanup() { Loc::shared().setLang(u"en"_s); }

    void backdropSizes_data();
    void backdropSizes();
    void backdropHands_data();
    void backdropHands();
    void backdropLetsClicksThrough();
    void backdropAnimatesOnlyWhileShown();

    void stepChecks_data();
    void stepChecks();
    void keptAnswersAreTextsAsTyped();

    void flowChipsFollowTheSelection();

    void splashEndsOnce();
    void dataUpgradeShowsHowFar();
    void splashEndsAlsoWhenRemovedEarly();

    void pillSignedOutChangesOnlyTheLanguage();
    void pillShowsEnglishForALanguageWithoutTexts();

private:
    // Built with the test object, so it is in place before the first test runs. Picking a language
    // in the pill writes ui_language to the user defaults.
    UiTest::PrivateUserDefaults m_defaults;
};

void ViewPartsTest::backdropSizes_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("d");
    QTest::addColumn<double>("s");
    // d is 1.15 times the longer side and s is 0.66 times the shorter one: 1.15 * 1000 = 1150 and
    // 0.66 * 600 = 396.
    QTest::newRow("wider than tall") << QSizeF(1000, 600) << 1150.0 << 396.0;
    // The sides swap roles: 1.15 * 620 = 713 comes from the height, 0.66 * 470 = 310.2 from the
    // width.
    QTest::newRow("taller than wide") << QSizeF(470, 620) << 713.0 << 310.2;
}

void ViewPartsTest::backdropSizes()
{
    QFETCH(QSizeF, size);
    QFETCH(double, d);
    QFETCH(double, s);
    const AuthBackdrop::Frame frame = AuthBackdrop::Frame::at(size, 1000);
    QCOMPARE(frame.d, d);
    // A computed product need not be the same double as the literal in the row, hence the
    // tolerance.
    QVERIFY(std::abs(frame.s - s) < 1e-9);
    // The clock's centre lies 0.075 * s in from the right and bottom edges: 29.7 in the first row,
    // so at (970.3, 570.3). The ring's centre depends on the size alone, there (40, 24).
    QCOMPARE(frame.clockCenter(), QPointF(size.width() - 0.075 * s, size.height() - 0.075 * s));
    QCOMPARE(frame.ringCenter(), QPointF(0.04 * size.width(), 0.04 * size.height()));
}

void ViewPartsTest::backdropHands_data()
{
    // t is in seconds. In the first row 64016 is 1000 turns of 64 s plus 16 s, a quarter turn,
    // hence 90 degrees. The long hand turns in 768 s: 64016 leaves 272, and 360 * 272 / 768 =
    // 127.5 degrees. The arc repeats after 6 s: a remainder of 2 gives 120 degrees.
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("shortHand");
    QTest::addColumn<double>("longHand");
    QTest::addColumn<double>("arcStart");
    // 16 s into the minute-long turn the short hand points at three o'clock.
    QTest::newRow("short hand at three")
        << 64.0 * 1000 + 16 << 90.0 << 360.0 * std::fmod(64000.0 + 16, 768) / 768
        << 360.0 * std::fmod(64000.0 + 16, 6) / 6;
    // 691200 s is a whole multiple of 64, 768 and 6, so the three angles must wrap to 0 and not
    // stop just short of 360.
    QTest::newRow("long hand at twelve") << 768.0 * 900 << 0.0 << 0.0 << 0.0;
}

void ViewPartsTest::backdropHands()
{
    QFETCH(double, t);
    QFETCH(double, shortHand);
    QFETCH(double, longHand);
    QFETCH(double, arcStart);
    const AuthBackdrop::Frame frame = AuthBackdrop::Frame::at(QSizeF(800, 600), t);
    QVERIFY(std::abs(frame.shortHandAngle() - shortHand) < 1e-6);
    QVERIFY(std::abs(frame.longHandAngle() - longHand) < 1e-6);
    QVERIFY(std::abs(frame.arcStartAngle() - arcStart) < 1e-6);
    // The exact values are left open here; the rows check just the bounds they must keep.
    QVERIFY(frame.pulse >= 0.97 && frame.pulse <= 1.03);
    QVERIFY(frame.k1 >= 0.5 && frame.k1 <= 0.7);
    QVERIFY(frame.k2 >= 0.46 && frame.k2 <= 0.64);
}

void ViewPartsTest::backdropLetsClicksThrough()
{
    ClickTarget beneath;
    beneath.resize(400, 300);
    AuthBackdrop* backdrop = AuthBackdrop::install(&beneath);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    QCOMPARE(backdrop->geometry(), beneath.rect());
    // Sent to the window, not to the widget, so that Qt itself works out which widget lies under
    // the point. A click sent straight to `beneath` would arrive even if the backdrop swallowed
    // the mouse.
    QTest::mouseClick(beneath.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(beneath.windowHandle(), Qt::LeftButton, {}, QPoint(380, 280));
    QCOMPARE(beneath.clicks, 2);
    // A visible widget gets its resize event at once, so the backdrop must have followed by the
    // next line, with no turn of the event loop in between.
    beneath.resize(500, 320);
    QCOMPARE(backdrop->size(), QSize(500, 320));
}

void ViewPartsTest::backdropAnimatesOnlyWhileShown()
{
    TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
    QWidget host;
    host.resize(600, 400);
    AuthBackdrop* backdrop = AuthBackdrop::install(&host);
    UiTest::PaintCounter paints(backdrop);
    QVERIFY(!backdrop->isAnimating());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(backdrop->isAnimating());
    // The frame takes its time from the test clock, which is why the two can be compared directly.
    QCOMPARE(backdrop->frame().t, AuthBackdrop::referenceSeconds(clock.now()));
    clock.advance(5);
    // The new time arrives with a later frame, and that needs the event loop, hence the retrying
    // checks.
    QTRY_COMPARE(backdrop->frame().t, AuthBackdrop::referenceSeconds(clock.now()));
    QTRY_VERIFY(paints.count > 0);

    host.hide();
    QVERIFY(!backdrop->isAnimating());
    // Read after hiding, so that paints from the visible period don't pass for late ones.
    const int painted = paints.count;
    clock.advance(5);
    QTest::qWait(150); // nothing marks a frame that never comes: room for several
    QCOMPARE(paints.count, painted);
}

void ViewPartsTest::stepChecks_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem"); // empty: passes
    QTest::newRow("a name") << 0 << u"name"_s << u"Ada"_s << QString();
    QTest::newRow("a name of spaces") << 0 << u"name"_s << u"  \t "_s << u"What's your name?"_s;
    // Blanks around the address are ignored, while the one inside it, two rows on, is an error.
    QTest::newRow("address with blanks around") << 1 << u"email"_s << u"  ada@example.com\t"_s << QString();
    QTest::newRow("no full stop after @") << 1 << u"email"_s << u"ada@example"_s << u"Enter a valid email."_s;
    QTest::newRow("space inside") << 1 << u"email"_s << u"ada lovelace@example.com"_s
                                  << u"Enter a valid email."_s;
    QTest::newRow("two @ in a row") << 1 << u"email"_s << u"ada@@example.com"_s << u"Enter a valid email."_s;
    // One short of the minimum. The row after it has four letters with a combining accent plus
    // abcd: 12 code points, but 8 characters.
    QTest::newRow("seven characters")
        << 2 << u"password"_s << u"1234567"_s << u"Use at least 8 characters."_s;
    // Eight characters a person sees, though more code points.
    QTest::newRow("eight accented characters")
        << 2 << u"password"_s << u"e\u0301e\u0301e\u0301e\u0301abcd"_s << QString();
    // Replaces the repeated password alone; the password itself stays 12345678.
    QTest::newRow("mismatch") << 2 << u"confirm"_s << u"something else"_s << u"Passwords don't match."_s;
    // The rate may be left out, and spaces with a lone apostrophe count as left out.
    QTest::newRow("blank rate") << 6 << u"rate"_s << u" ' "_s << QString();
    QTest::newRow("rate with a comma") << 6 << u"rate"_s << u"62,50"_s << QString();
    QTest::newRow("negative rate") << 6 << u"rate"_s << u"-5"_s
                                   << u"Enter a valid rate, for example 62.50."_s;
    QTest::newRow("letters for a rate")
        << 6 << u"rate"_s << u"abc"_s << u"Enter a valid rate, for example 62.50."_s;
    // No branch of stepChecks() takes this field, so the answers keep their defaults and the step
    // must accept them unanswered.
    QTest::newRow("questions need nothing") << 3 << u"role"_s << QString() << QString();
}

void ViewPartsTest::stepChecks()
{
    QFETCH(int, step);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    Onboarding answers;
    // Starts from a valid, matching pair, so that a row fails for its own value. For the same
    // reason a password row sets both fields: otherwise the mismatch could hide the length check.
    answers.password = u"12345678"_s;
    answers.confirm = answers.password;
    if (field == u"name")
        answers.name = value;
    else if (field == u"email")
        answers.email = value;
    else if (field == u"password")
        answers.password = answers.confirm = value;
    else if (field == u"confirm")
        answers.confirm = value;
    else if (field == u"rate")
        answers.rate = value;
    // No problem comes back as an empty optional, which turns into the empty string of the passing
    // rows.
    QCOMPARE(SignUpForm::problem(step, answers).value_or(QString()), problem);
}

void ViewPartsTest::keptAnswersAreTextsAsTyped()
{
    Onboarding answers;
    answers.name = u" Ada \t"_s;
    answers.rate = u"62,50"_s;
    answers.currency = u"CHF"_s;
    answers.teamSize = u"2-5"_s;
    const QJsonObject kept = QJsonDocument::fromJson(SignUpForm::pendingObject(answers, u"nl"_s)).object();
    // Compares the whole object, so an extra key fails as well as a missing one. The name is
    // trimmed, the rate keeps its comma and stays a string, and unanswered questions are kept as
    // empty strings.
    QCOMPARE(kept, (QJsonObject{{u"display_name"_s, u"Ada"_s},
                                {u"language"_s, u"nl"_s},
                                {u"default_hourly_rate"_s, u"62,50"_s},
                                {u"currency"_s, u"CHF"_s},
                                {u"role"_s, u""_s},
                                {u"track"_s, u""_s},
                                {u"teamSize"_s, u"2-5"_s},
                                {u"referral"_s, u""_s}}));
    // The stored value keeps its hyphen while the label shows an en dash.
    QCOMPARE(
        authScreenText(SignUpForm::teamSizeOptions().valuesAndLabelKeys.at(1).second, Loc::shared().lang()),
        u"2–5"_s);
}

void ViewPartsTest::flowChipsFollowTheSelection()
{
    FlowChips chips(SignUpForm::currencies());
    QStringList chosen;
    connect(&chips, &FlowChips::chosen, this, [&chosen](const QString& value) { chosen.append(value); });
    // Asks the buttons themselves and collects a list, so two chips checked at once would show up.
    auto checked = [&chips] {
        QStringList on;
        for (QAbstractButton* chip : chips.chips()) {
            if (chip->isChecked())
                on.append(chip->text());
        }
        return on;
    };
    chips.setSelected(u"eur"_s); // differs in case only: no chip
    QVERIFY(checked().isEmpty());
    chips.show();
    // Chips keep the order of the options: EUR is at 0, GBP at 2.
    QTest::mouseClick(chips.chips().at(2), Qt::LeftButton);
    QCOMPARE(checked(), QStringList{u"GBP"_s});
    QTest::mouseClick(chips.chips().at(2), Qt::LeftButton); // pressing it again keeps it
    QCOMPARE(checked(), QStringList{u"GBP"_s});
    chips.chips().at(0)->setFocus();
    // Space presses the focused button, so this covers choosing by keyboard.
    QTest::keyClick(chips.chips().at(0), Qt::Key_Space);
    QCOMPARE(checked(), QStringList{u"EUR"_s});
    // The repeated press on GBP is reported again although the selection stayed the same.
    QCOMPARE(chosen, (QStringList{u"GBP"_s, u"GBP"_s, u"EUR"_s}));
    chips.setSelected(u"NOK"_s);
    QCOMPARE(checked(), QStringList{u"NOK"_s});
    QCOMPARE(FlowChips({}).chips().size(), 0);
}

void ViewPartsTest::splashEndsOnce()
{
    // Declared before the splash and so destroyed after it. Animation time moves on through
    // step(), not by waiting.
    SteppedAnimations time;
    int done = 0;
    SplashView splash([&done] { ++done; });
    splash.resize(600, 500);
    QCOMPARE(splash.state().logoScale, 0.62);
    QCOMPARE(splash.state().wordY, 14.0);
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // The steps below are measured from the start of the animation, so it has to be running first.
    QTRY_VERIFY(time.isRunning());
    // The logo, word and tag line must be fully visible 100 ms before settleMs.
    time.step(SplashView::settleMs - 100);
    QCOMPARE(done, 0);
    QCOMPARE(splash.state().logoOpacity, 1.0);
    QCOMPARE(splash.state().wordOpacity, 1.0);
    QCOMPARE(splash.state().tagOpacity, 1.0);
    // Together with the first step this makes exactly doneMs: (settleMs - 100) + (doneMs -
    // settleMs + 100).
    time.step(SplashView::doneMs - SplashView::settleMs + 100);
    QTRY_COMPARE(done, 1);
    QCOMPARE(splash.state().fade, 0.0);
    QCOMPARE(splash.state().settle, 1.08);
    // Goes past the end and handles waiting events, which gives a second call of the callback the
    // chance to show.
    time.step(300);
    QCoreApplication::processEvents();
    QCOMPARE(done, 1);
}

void ViewPartsTest::splashEndsAlsoWhenRemovedEarly()
{
    SteppedAnimations time;
    int done = 0;
    auto splash = std::make_unique<SplashView>([&done] { ++done; });
    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash.get()));
    QTRY_VERIFY(time.isRunning());
    time.step(200);
    // Destroying the view must not call the callback at once, but the call still has to come at
    // doneMs, 200 + (doneMs - 200). Whatever triggers it therefore has to outlive the view.
    splash.reset();
    QCOMPARE(done, 0);
    time.step(SplashView::doneMs - 200);
    QTRY_COMPARE(done, 1);
}

void ViewPartsTest::pillSignedOutChangesOnlyTheLanguage()
{
    AuthStore auth;
    AppStore store;
    LanguagePill pill(auth, store);
    pill.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pill));
    QTest::mouseClick(&pill, Qt::LeftButton);
    QTRY_VERIFY(pill.popover());
    QStringList names;
    for (QAbstractButton* row : pill.popover()->rows()) {
        names.append(row->text());
        QCOMPARE(row->width(), LanguagePopover::compactRowWidth);
    }
    QCOMPARE(names, (QStringList{u"English"_s, u"Nederlands"_s, u"Deutsch"_s, u"Français"_s, u"Español"_s,
                                 u"Italiano"_s, u"Português"_s, u"日本語"_s, u"ไทย"_s}));
    // Row 2 is Deutsch in the list just checked.
    QTest::mouseClick(pill.popover()->rows().at(2), Qt::LeftButton);
    QCOMPARE(Loc::shared().lang(), u"de"_s);
    QCOMPARE(UserDefaults::open().value(u"ui_language"_s).toString(), u"de"_s);
    // Nobody is signed in, so the choice must leave neither a profile nor an error behind.
    QVERIFY(!store.profile());
    QVERIFY(!store.lastError());
    QCOMPARE(pill.shownLanguage().native, u"Deutsch"_s);
    // Loc is at German by now, so the accessible name must have changed with the language.
    QCOMPARE(pill.accessibleName(), authScreenText(u"langPrompt"_s, Loc::shared().lang()));
}

void ViewPartsTest::pillShowsEnglishForALanguageWithoutTexts()
{
    AuthStore auth;
    AppStore store;
    LanguagePill pill(auth, store);
    // Loc replaces an unknown code by English at once; the pill falls back the same way on its own.
    QCOMPARE(pill.shownLanguage(), (AuthLang{u"en"_s, u"English"_s, u"🇬🇧"_s}));
}

void ViewPartsTest::dataUpgradeShowsHowFar()
{
    Loc::shared().setLang(u"en"_s);
    DataUpgradeView upgrade;
    upgrade.show();
    QVERIFY(QTest::qWaitForWindowExposed(&upgrade));
    QCOMPARE(upgrade.accessibleName(), u"Upgrading your data"_s);
    QCOMPARE(upgrade.progressBar()->accessibleName(), u"Upgrading your data"_s);
    // Before the server knows the share: a moving bar.
    QCOMPARE(upgrade.progressBar()->maximum(), 0);
    QCOMPARE(upgrade.doneLabel()->text(), u"Starting the upgrade…"_s);

    upgrade.setDone(0.428);
    // With a maximum of 0 the bar showed a busy indicator; the first known share gives it a
    // percentage range.
    QCOMPARE(upgrade.progressBar()->maximum(), 100);
    // The share is cut, not rounded: 42.8 becomes 42.
    QCOMPARE(upgrade.progressBar()->value(), 42);
    QCOMPARE(upgrade.doneLabel()->text(), u"42 % done"_s);
    upgrade.setDone(1);
    QCOMPARE(upgrade.doneLabel()->text(), u"100 % done"_s);

    // Connected before close(), since a spy records just the signals sent after it was made.
    QSignalSpy closed(&upgrade, &DataUpgradeView::closed);
    upgrade.close();
    QCOMPARE(closed.count(), 1);
}

// Q_OBJECT is used in this source file itself, so the moc output has to be included here, after
// the class.
VORNELO_TEST_MAIN(ViewPartsTest)
#include "tst_viewparts.moc"
