// The About sheet: its version line with missing values, what it says of
// Ctrl+Alt+Space, its texts in English and Dutch, the close button, the
// site link, and the one call that opens it.
#include "platform/hotkey/GlobalHotkey.h"
#include "shell/AboutFacts.h"
#include "shell/views/AboutView.h"
#include "support/TestMain.h"
#include "text/Loc.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Catches the links the sheet opens instead of a browser.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices looks this up by the name "open" given in siteLink(), so it has to stay a
    // slot taking one QUrl, and a new name must be changed in both places.
    void open(const QUrl& url) { opened.append(url); }
};

// The texts of AboutFacts are checked against literals in versionText() and hotkeyText(). That is
// why the tests of the sheet itself can call the same functions for their expected values.
class AboutTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The language is shared by the whole process and
    // sheet() switches it to Dutch, so without this reset a later test expecting English would
    // depend on the order of the tests.
    void init() { Loc::shared().setLang(u"en"_s); }

    void versionText_data();
    void versionText();
    void hotkeyText_data();
    void hotkeyText();
    void sheet_data();
    void sheet();
    void hotkeyLineFollowsTheKey();
    void siteLink();
    void presentOpensAndCloses();
};

void AboutTest::versionText_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<std::optional<QString>>("version");
    QTest::addColumn<std::optional<QString>>("build");
    QTest::addColumn<QString>("expected");

    const std::optional<QString> none;
    QTest::newRow("both") << u"en"_s << std::optional(u"1.4.2"_s) << std::optional(u"37"_s)
                          << u"Version 1.4.2 (37)"_s;
    QTest::newRow("no version") << u"en"_s << none << std::optional(u"37"_s) << u"Version ? (37)"_s;
    QTest::newRow("neither") << u"en"_s << none << none << u"Version ? (?)"_s;
    // A build that is present but empty has to read the same as a missing one: both become "?".
    QTest::newRow("empty build") << u"en"_s << std::optional(u"1.4.2"_s) << std::optional(QString())
                                 << u"Version 1.4.2 (?)"_s;
    // Loc stays on English here, so "Versie" shows that the text follows the language passed in
    // and not the shared one.
    QTest::newRow("Dutch") << u"nl"_s << std::optional(u"1.4.2"_s) << std::optional(u"37"_s)
                           << u"Versie 1.4.2 (37)"_s;
}

void AboutTest::versionText()
{
    QFETCH(QString, lang);
    QFETCH(std::optional<QString>, version);
    QFETCH(std::optional<QString>, build);
    QFETCH(QString, expected);
    QCOMPARE(AboutFacts::versionText(lang, version, build), expected);
}

void AboutTest::hotkeyText_data()
{
    QTest::addColumn<GlobalHotkey::Status>("status");
    QTest::addColumn<QString>("expected");
    QTest::newRow("registered") << GlobalHotkey::Status::registered
                                << u"Ctrl+Alt+Space starts or stops the timer from any application."_s;
    QTest::newRow("wayland")
        << GlobalHotkey::Status::waylandSession
        << u"Ctrl+Alt+Space is not available: a Wayland session keeps other applications' "
           u"keys to themselves."_s;
    QTest::newRow("refused") << GlobalHotkey::Status::refused
                             << u"Ctrl+Alt+Space is not available: another application already uses it."_s;
    QTest::newRow("no X11 display") << GlobalHotkey::Status::noX11Display
                                    << u"Ctrl+Alt+Space is not available in this session."_s;
    // Expects the same sentence as the row before, so these two states cannot be told apart by
    // their text.
    QTest::newRow("never registered")
        << GlobalHotkey::Status::notRegistered << u"Ctrl+Alt+Space is not available in this session."_s;
}

void AboutTest::hotkeyText()
{
    QFETCH(GlobalHotkey::Status, status);
    QFETCH(QString, expected);
    QCOMPARE(AboutFacts::hotkeyText(status, u"en"_s), expected);
}

void AboutTest::sheet_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("versionWord");
    QTest::addColumn<QString>("tagline");
    QTest::newRow("English") << u"en"_s << u"About"_s << u"Close"_s << u"Version "_s
                             << u"Track your hours, send your invoices and get paid for your work."_s;
    QTest::newRow("Dutch") << u"nl"_s << u"Over"_s << u"Sluiten"_s << u"Versie "_s
                           << u"Houd je uren bij, verstuur je facturen en word betaald voor je werk."_s;
}

void AboutTest::sheet()
{
    QFETCH(QString, lang);
    QFETCH(QString, title);
    QFETCH(QString, close);
    QFETCH(QString, versionWord);
    QFETCH(QString, tagline);
    // Set before the sheet is built, so this test does not depend on an open sheet following a
    // change of language.
    Loc::shared().setLang(lang);
    AboutView sheet;
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QCOMPARE(sheet.size(), QSize(AboutView::sheetWidth, AboutView::sheetHeight));
    QCOMPARE(sheet.windowTitle(), title);
    QCOMPARE(sheet.closeButton()->text(), close);
    QVERIFY(sheet.versionLabel()->text().startsWith(versionWord));
    // The numbers come from the program itself, so a new release needs no change here. The literal
    // prefix checked above keeps the word for "version" from being compared only with itself.
    QCOMPARE(sheet.versionLabel()->text(),
             AboutFacts::versionText(lang, AboutFacts::programVersion(), AboutFacts::programBuild()));
    // Without a version both sides of the comparison above would show "?" and still agree, so its
    // presence is checked separately.
    QVERIFY(AboutFacts::programVersion());
    QCOMPARE(sheet.taglineLabel()->text(), tagline);
    // Everything lies inside the sheet, the wrapped lines whole.
    for (QLabel* label : {sheet.taglineLabel(), sheet.hotkeyLabel()}) {
        QVERIFY(sheet.rect().contains(label->geometry()));
        // heightForWidth() gives the height the wrapped text needs at the width the layout gave
        // the label. A lower label would cut off its last line.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
    }

    // This sheet lives on the stack, so closing it may hide it but must not delete it.
    // presentOpensAndCloses() covers the one that goes away by itself.
    QTest::mouseClick(sheet.closeButton(), Qt::LeftButton);
    QVERIFY(!sheet.isVisible());
}

void AboutTest::hotkeyLineFollowsTheKey()
{
    // Declared before the sheet that is given its address, so it is destroyed after it.
    GlobalHotkey hotkey;
    AboutView sheet(&hotkey);
    QCOMPARE(sheet.hotkeyLabel()->text(),
             AboutFacts::hotkeyText(GlobalHotkey::Status::notRegistered, u"en"_s));
    // Offscreen there is no X server to grab the key on.
    hotkey.registerHotkey();
    // Which failure is reported may differ by platform, so the test rules out success and then
    // takes the expected text from the actual status.
    QVERIFY(hotkey.status() != GlobalHotkey::Status::registered);
    QCOMPARE(sheet.hotkeyLabel()->text(), AboutFacts::hotkeyText(hotkey.status(), u"en"_s));
    QVERIFY(sheet.hotkeyLabel()->text().contains(u"not available"_s));
}

void AboutTest::siteLink()
{
    LinkCatcher catcher;
    // Sends https links to the catcher for the whole process, so it is taken off again right after
    // the key press.
    QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
    AboutView sheet;
    sheet.show();
    QCOMPARE(sheet.siteLink()->text(), u"Website"_s);
    sheet.siteLink()->setFocus();
    QTest::keyClick(sheet.siteLink(), Qt::Key_Space);
    QDesktopServices::unsetUrlHandler(u"https"_s);
    // The list must hold exactly this one address: a link opened twice fails as well as one not
    // opened.
    QCOMPARE(catcher.opened, QList<QUrl>{AboutFacts::siteUrl()});
    QVERIFY(AboutFacts::siteUrl().isValid());
}

void AboutTest::presentOpensAndCloses()
{
    QWidget window;
    window.show();
    // present() returns while the sheet is still open. The QPointer turns null when the sheet is
    // deleted, which the last check waits for.
    QPointer<AboutView> sheet = AboutView::present(&window);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->parentWidget(), &window);
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    // Gone once closed, so the next showing starts afresh.
    QTRY_VERIFY(!sheet);
}

VORNELO_TEST_MAIN(AboutTest)
#include "tst_about.moc"
