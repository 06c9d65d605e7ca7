// Windows on a screen of 1,366 by 768, the size of many laptops: the main
// window opens within reach with its menu bar on the screen, its minimum
// gives way and its content scrolls; a sheet taller than the screen scrolls
// as a whole. Pictures of the signed-in main window there.
#include "records/UserDefaults.h"
#include "shell/SessionFlow.h"
#include "shell/WindowFrame.h"
#include "shell/views/MainView.h"
#include "shell/views/MainWindow.h"
#include "shell/views/RootView.h"
#include "store/StoreFixture.h"
#include "store/TimerStore.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "ui/ScreenFit.h"
#include "ui/SheetChrome.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

const QSize smallScreenSize(1366, 768);

} // namespace

class SmallScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { Loc::shared().setLang(u"en"_s); }
    void init() { m_fx.reset(); }
    void mainWindowOpensWithinReach_data();
    void mainWindowOpensWithinReach();
    void sheetScrollsAsAWholeWhenTallerThanTheScreen_data();
    void sheetScrollsAsAWholeWhenTallerThanTheScreen();
    void pictures_data() { UiTest::addLookRows(); }
    void pictures();

private:
    StoreFixture m_fx;
};

void SmallScreenTest::initTestCase()
{
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), smallScreenSize);
    StoreFixture::startServer();
    // As the program does at its start.
    ScreenFit::install();
}

void SmallScreenTest::mainWindowOpensWithinReach_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("whollyInside");
    QTest::newRow("a fresh start") << QString() << true;
    // Where the window used to be centred without being held to the screen.
    QTest::newRow("saved with its top above the screen") << u"43 -46 1280 860"_s << true;
    QTest::newRow("saved on a larger screen at the same place") << u"40 30 1800 1100"_s << false;
    QTest::newRow("saved partly off the right-hand side") << u"700 100 1080 600"_s << false;
}

void SmallScreenTest::mainWindowOpensWithinReach()
{
    QFETCH(QString, saved);
    QFETCH(bool, whollyInside);
    if (saved.isEmpty())
        UserDefaults::open().remove(QLatin1StringView(WindowFrame::savedFrameKey));
    else
        UserDefaults::open().setValue(QLatin1StringView(WindowFrame::savedFrameKey), saved);
    TimerStore timer;
    SessionFlow session(m_fx.auth(), m_fx.store(), timer, [](const std::optional<QString>&) {});
    MainWindow window(session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    QVERIFY2(frame.width() <= area.width() && frame.height() <= area.height(),
             qPrintable(u"%1 x %2"_s.arg(frame.width()).arg(frame.height())));
    const QRect menuBar(window.menuBar()->mapToGlobal(QPoint(0, 0)), window.menuBar()->size());
    QVERIFY2(area.contains(menuBar.topLeft()), qPrintable(u"menu bar at y = %1"_s.arg(menuBar.top())));
    if (whollyInside)
        QVERIFY(area.contains(frame));

    // The minimum gives way to the screen; the content keeps its own and scrolls.
    QVERIFY(window.minimumHeight() <= area.height());
    QVERIFY(window.minimumWidth() <= area.width());
    QScrollArea* content = window.contentArea();
    QCOMPARE(content->widget()->minimumSize(), WindowFrame::minimumContentSize);
    QVERIFY(content->widget()->height() >= WindowFrame::minimumContentSize.height());
    QVERIFY(content->verticalScrollBar()->maximum() > 0);
}

void SmallScreenTest::sheetScrollsAsAWholeWhenTallerThanTheScreen_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("a sheet that fits") << 600 << false;
    QTest::newRow("a sheet taller than the screen") << 900 << true;
}

void SmallScreenTest::sheetScrollsAsAWholeWhenTallerThanTheScreen()
{
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    QDialog sheet;
    QVBoxLayout* column = SheetChrome::frame(&sheet, u"Trip"_s, QSize(620, height));
    column->addWidget(SheetChrome::header("doc.richtext"_sym, u"Trip"_s, {}));
    column->addStretch(1);
    auto* save = new QPushButton(u"Save"_s);
    column->addWidget(save);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));

    const QRect area = sheet.screen()->availableGeometry();
    QVERIFY(area.contains(sheet.frameGeometry()));
    QCOMPARE(sheet.height() < height, scrolls);
    QScrollArea* page = sheet.findChild<QScrollArea*>();
    QVERIFY(page);
    QCOMPARE(page->verticalScrollBar()->maximum() > 0, scrolls);
    QCOMPARE(page->widget()->height(), height);
    // The last control is reached by scrolling the sheet.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    const QRect shown(save->mapTo(page->viewport(), QPoint(0, 0)), save->size());
    QVERIFY(page->viewport()->rect().contains(shown));
}

void SmallScreenTest::pictures()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, language);
    UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(language);
    UserDefaults::open().remove(QLatin1StringView(WindowFrame::savedFrameKey));
    const Project site = StoreFixture::insertProject(m_fx.me(), u"Bakery website"_s);
    StoreFixture::insertTask(m_fx.me(), site.id, u"Design the order page"_s);

    TimerStore timer;
    SessionFlow session(m_fx.auth(), m_fx.store(), timer, [](const std::optional<QString>&) {});
    MainWindow window(session);
    session.launch();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.mainView() && !window.rootView()->splash(), 20000);
    m_fx.store().view().setSelectedProjectId(site.id);
    QCoreApplication::processEvents();
    const QString suffix = UiTest::lookSuffix(scheme, language);
    QVERIFY(!Screenshots::save(&window, u"small-screen-1366x768-main-window"_s + suffix).isNull());
    QScrollBar* scroll = window.contentArea()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    QVERIFY(!Screenshots::save(&window, u"small-screen-1366x768-main-window-scrolled"_s + suffix).isNull());
}

namespace {

// The test's one screen is 1,366 by 768 (tests/support/screens), made by the
// offscreen platform before the application starts.
int smallScreenTestMain(int argc, char** argv)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == u"offscreen"_s) {
        const QString screen =
            qEnvironmentVariable("VORNELO_SOURCE_DIR") + u"/tests/support/screens/1366x768.json"_s;
        qputenv("QT_QPA_PLATFORM", (u"offscreen:configfile="_s + screen).toUtf8());
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    SmallScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(SmallScreenTest, smallScreenTestMain)
#include "tst_smallscreen.moc"
