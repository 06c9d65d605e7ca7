// The consent sheet, its window over the window of what asked, and the "AI is
// off" notice, driven offscreen with clicks and keys.

#include "AiTestSupport.h"
#include "ConsentFixture.h"
#include "ai/views/AIConsentSheet.h"
#include "ai/views/AIConsentSheetPresenter.h"
#include "ai/views/AIOffNotice.h"
#include "records/UserDefaults.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "ui/Card.h"
#include "ui/Theme.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString user = u"0b7e4a9c-0000-4000-8000-00000000000c"_s;

// The consent window on screen, if there is one.
QDialog* consentWindow()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* sheet = qobject_cast<AIConsentSheet*>(widget); sheet && sheet->isVisible())
            return qobject_cast<QDialog*>(sheet->window());
    }
    return nullptr;
}

AIConsentSheet* shownSheet()
{
    QDialog* window = consentWindow();
    return window ? window->findChild<AIConsentSheet*>() : nullptr;
}

} // namespace

class ConsentViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sheetTexts_data();
    void sheetTexts();
    void sheetAnswersEveryClick();
    void sheetFromTheKeyboard();

    void sheetOnTheAskingWindow();
    void sheetOnAnOpenSheet();
    void standaloneWindowWithoutWindows();
    void twoQuickClicksGiveOneAnswer();
    void askingWindowOfWhatAsked();

    void noticeLayout_data();
    void noticeLayout();
    void noticeAsksAgain_data();
    void noticeAsksAgain();
    void noticeThroughTheSheet();

    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<AIConsentStore> makeStore(AIConsentStore::Presenter presenter);

    AiTest::PrivateDefaults m_defaults;
    FakeProfiles m_profiles;
    FakeQuestion m_question;
};

void ConsentViewsTest::init()
{
    Loc::shared().setLang(u"en"_s);
    UserDefaults::open().remove(AIConsentRecord::settingsKey(user));
    m_profiles.objects.clear();
    m_question.asked = 0;
    m_question.gate.open();
}

void ConsentViewsTest::cleanup()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        window->deleteLater();
    QTest::qWait(0);
}

std::unique_ptr<AIConsentStore> ConsentViewsTest::makeStore(AIConsentStore::Presenter presenter)
{
    return std::make_unique<AIConsentStore>(
        m_profiles.onboarding(), [] { return std::optional<QString>(user); }, std::move(presenter));
}

void ConsentViewsTest::sheetTexts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("allow");
    QTest::addColumn<QString>("notNow");
    QTest::newRow("en") << u"en"_s << u"Before you use AI"_s << u"Allow AI"_s << u"Not now"_s;
    QTest::newRow("nl") << u"nl"_s << u"Voordat je AI gebruikt"_s << u"AI toestaan"_s << u"Niet nu"_s;
    QTest::newRow("ja") << u"ja"_s << u"AIを使う前に"_s << u"AIを許可"_s << u"今はしない"_s;
}

void ConsentViewsTest::sheetTexts()
{
    QFETCH(QString, lang);
    QFETCH(QString, title);
    QFETCH(QString, allow);
    QFETCH(QString, notNow);
    Loc::shared().setLang(lang);
    AIConsentSheet sheet([](AIConsentChoice) {});
    QCOMPARE(sheet.width(), AIConsentSheet::sheetWidth);
    QCOMPARE(sheet.title()->text(), title);
    QCOMPARE(sheet.allowButton()->text(), allow);
    QCOMPARE(sheet.notNowButton()->text(), notNow);
    QCOMPARE(sheet.allowButton()->accessibleName(), allow);
    QCOMPARE(sheet.notNowButton()->accessibleName(), notNow);
    QCOMPARE(QAccessible::queryAccessibleInterface(sheet.title())->role(), QAccessible::Heading);
    // The five explanations and the introduction and footnote, all wrapping.
    int wrapping = 0;
    for (const QLabel* label : sheet.findChildren<QLabel*>())
        wrapping += label->wordWrap() && !label->text().isEmpty() ? 1 : 0;
    QCOMPARE(wrapping, 8);
}

void ConsentViewsTest::sheetAnswersEveryClick()
{
    QList<AIConsentChoice> answers;
    AIConsentSheet sheet([&answers](AIConsentChoice choice) { answers.append(choice); });
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QTest::mouseClick(sheet.allowButton(), Qt::LeftButton);
    QTest::mouseClick(sheet.notNowButton(), Qt::LeftButton);
    QTest::mouseClick(sheet.allowButton(), Qt::LeftButton);
    QCOMPARE(answers, (QList<AIConsentChoice>{AIConsentChoice::allow, AIConsentChoice::notNow,
                                              AIConsentChoice::allow}));
}

void ConsentViewsTest::sheetFromTheKeyboard()
{
    QList<AIConsentChoice> answers;
    AIConsentSheet sheet([&answers](AIConsentChoice choice) { answers.append(choice); });
    sheet.show();
    QVERIFY(QTest::qWaitForWindowActive(&sheet));

    // Return alone answers nothing: Allow AI has no default key.
    sheet.setFocus();
    QTest::keyClick(&sheet, Qt::Key_Return);
    QVERIFY(answers.isEmpty());
    QTest::keyClick(&sheet, Qt::Key_Escape);
    QCOMPARE(answers, QList<AIConsentChoice>{AIConsentChoice::notNow});

    sheet.allowButton()->setFocus();
    QTest::keyClick(sheet.allowButton(), Qt::Key_Space);
    QCOMPARE(answers.last(), AIConsentChoice::allow);
    QVERIFY(sheet.notNowButton()->focusPolicy() & Qt::TabFocus);
}

// The sheet opens over the window of what asked, not over the window in
// front, and that window is active again once it is answered.
void ConsentViewsTest::sheetOnTheAskingWindow()
{
    QMainWindow main;
    main.resize(800, 600);
    main.show();
    QWidget invoice;
    auto* asker = new QPushButton(u"Pick PDF"_s, &invoice);
    invoice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&invoice));
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    QCoro::Task<AIConsentChoice> asking = AIConsentSheetPresenter::present(asker);
    QVERIFY(!consentWindow()); // a quarter second later
    QTRY_VERIFY(consentWindow());
    QDialog* window = consentWindow();
    QCOMPARE(window->parentWidget(), &invoice);
    QCOMPARE(window->windowModality(), Qt::WindowModal);
    QCOMPARE(window->windowTitle(), u"Before you use AI"_s);
    QTest::mouseClick(shownSheet()->allowButton(), Qt::LeftButton);
    QCOMPARE(awaitTask(std::move(asking)), AIConsentChoice::allow);
    QTRY_VERIFY(!consentWindow());
    QTRY_COMPARE(QApplication::activeWindow(), &invoice);
}

void ConsentViewsTest::sheetOnAnOpenSheet()
{
    QMainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    auto* document = new QDialog(&main);
    document->setWindowModality(Qt::WindowModal);
    document->show();
    QVERIFY(QTest::qWaitForWindowExposed(document));
    QCOMPARE(AIConsentSheetPresenter::askingWindow(&main), document);

    QCoro::Task<AIConsentChoice> asking = AIConsentSheetPresenter::present(&main);
    QTRY_VERIFY(consentWindow());
    QCOMPARE(consentWindow()->parentWidget(), document);
    QTest::keyClick(shownSheet(), Qt::Key_Escape);
    QCOMPARE(awaitTask(std::move(asking)), AIConsentChoice::notNow);
    QVERIFY(document->isVisible());

    // A question whose window goes away with the sheet below it is answered Not now.
    QCoro::Task<AIConsentChoice> orphaned = AIConsentSheetPresenter::present(&main);
    QTRY_VERIFY(consentWindow());
    delete document;
    QCOMPARE(awaitTask(std::move(orphaned)), AIConsentChoice::notNow);
}

void ConsentViewsTest::standaloneWindowWithoutWindows()
{
    Loc::shared().setLang(u"nl"_s);
    QVERIFY(!AIConsentSheetPresenter::askingWindow(nullptr));
    QCoro::Task<AIConsentChoice> asking = AIConsentSheetPresenter::present(nullptr);
    QTRY_VERIFY(consentWindow());
    QDialog* window = consentWindow();
    QVERIFY(!window->parentWidget());
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window->windowTitle(), u"Voordat je AI gebruikt"_s);

    // Closing the window is Not now.
    window->close();
    QCOMPARE(awaitTask(std::move(asking)), AIConsentChoice::notNow);
}

void ConsentViewsTest::twoQuickClicksGiveOneAnswer()
{
    QCoro::Task<AIConsentChoice> asking = AIConsentSheetPresenter::present(nullptr);
    QTRY_VERIFY(shownSheet());
    AIConsentSheet* sheet = shownSheet();
    sheet->allowButton()->click();
    sheet->notNowButton()->click();
    QCOMPARE(awaitTask(std::move(asking)), AIConsentChoice::allow);
}

// The window of an object a widget owns is that widget's; a window that is
// not shown asks nothing, whichever window is active.
void ConsentViewsTest::askingWindowOfWhatAsked()
{
    QWidget main;
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QWidget invoice;
    auto* pane = new QWidget(&invoice);
    auto* reader = new QObject(pane);
    invoice.show();
    QVERIFY(QTest::qWaitForWindowExposed(&invoice));
    QCOMPARE(AIConsentSheetPresenter::askingWindow(reader), &invoice);
    QCOMPARE(AIConsentSheetPresenter::askingWindow(pane), &invoice);
    QObject loose;
    QVERIFY(!AIConsentSheetPresenter::askingWindow(&loose));
    invoice.hide();
    QVERIFY(!AIConsentSheetPresenter::askingWindow(reader));
}

void ConsentViewsTest::noticeLayout_data()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("in a card") << false;
    QTest::newRow("compact") << true;
}

void ConsentViewsTest::noticeLayout()
{
    QFETCH(bool, compact);
    const auto store = makeStore(m_question.presenter());
    AIOffNotice notice(compact, {}, *store);
    QCOMPARE(notice.title()->text(), u"AI is off"_s);
    QCOMPARE(notice.body()->text(), u"You chose not to send data to the AI services, so voice input, meeting "
                                    u"transcripts and AI texts are off. Allow AI to use them."_s);
    QCOMPARE(notice.allowButton()->text(), u"Allow AI"_s);
    QCOMPARE(notice.allowButton()->accessibleName(), u"Allow AI"_s);
    QVERIFY(notice.allowButton()->focusPolicy() & Qt::TabFocus);
    const Card* card = notice.findChild<Card*>();
    QCOMPARE(card != nullptr, !compact);
    if (card)
        QVERIFY(card->tinted());
}

void ConsentViewsTest::noticeAsksAgain_data()
{
    QTest::addColumn<AIConsentChoice>("choice");
    QTest::addColumn<int>("allowed");
    QTest::newRow("allow") << AIConsentChoice::allow << 1;
    QTest::newRow("not now") << AIConsentChoice::notNow << 0;
}

void ConsentViewsTest::noticeAsksAgain()
{
    QFETCH(AIConsentChoice, choice);
    QFETCH(int, allowed);
    m_question.choice = choice;
    m_question.gate.close();
    const auto store = makeStore(m_question.presenter());
    int called = 0;
    AIOffNotice notice(
        false, [&called] { ++called; }, *store);
    notice.show();
    QVERIFY(QTest::qWaitForWindowActive(&notice));

    notice.allowButton()->setFocus();
    QTest::keyClick(notice.allowButton(), Qt::Key_Space);
    QTRY_COMPARE(m_question.asked, 1);
    QVERIFY(notice.isAsking());
    QVERIFY(!notice.allowButton()->isEnabled());

    m_question.gate.open();
    QTRY_VERIFY(!notice.isAsking());
    QVERIFY(notice.allowButton()->isEnabled());
    QCOMPARE(called, allowed);
    QCOMPARE(store->isGranted(), allowed == 1);
}

void ConsentViewsTest::noticeThroughTheSheet()
{
    const auto store = makeStore(&AIConsentSheetPresenter::present);
    int called = 0;
    AIOffNotice notice(
        true, [&called] { ++called; }, *store);
    notice.show();
    QVERIFY(QTest::qWaitForWindowActive(&notice));
    QTest::mouseClick(notice.allowButton(), Qt::LeftButton);
    QTRY_VERIFY(shownSheet());
    QCOMPARE(consentWindow()->parentWidget(), &notice);
    QTest::mouseClick(shownSheet()->allowButton(), Qt::LeftButton);
    QTRY_COMPARE(called, 1);
    QVERIFY(store->isGranted());
    QTRY_VERIFY(!consentWindow());
}

void ConsentViewsTest::screenshots_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<QString>("lang");
    QTest::newRow("light-en") << ColorScheme::light << u"en"_s;
    QTest::newRow("dark-en") << ColorScheme::dark << u"en"_s;
    QTest::newRow("light-nl") << ColorScheme::light << u"nl"_s;
    QTest::newRow("dark-nl") << ColorScheme::dark << u"nl"_s;
}

void ConsentViewsTest::screenshots()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, lang);
    const UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(lang);
    const QString suffix = QString::fromLatin1(QTest::currentDataTag());

    AIConsentSheet sheet([](AIConsentChoice) {});
    sheet.adjustSize();
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QVERIFY(!Screenshots::save(&sheet, u"ai-consent-sheet-"_s + suffix).isNull());

    const auto store = makeStore(m_question.presenter());
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette ground = page.palette();
    ground.setColor(QPalette::Window, Theme::background());
    page.setPalette(ground);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(new AIOffNotice(false, {}, *store));
    layout->addWidget(new AIOffNotice(true, {}, *store));
    page.resize(460, page.heightForWidth(460));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(!Screenshots::save(&page, u"ai-off-notice-"_s + suffix).isNull());
}

VORNELO_TEST_MAIN(ConsentViewsTest)
#include "tst_consentviews.moc"
