// Windows on a small screen, 1,366 by 768 (many laptops) or, as
// VORNELO_TEST_SCREEN says, 1,280 by 720: the main window opens within reach
// with its menu bar on the screen, its minimum gives way and what lies below
// its toolbar scrolls while the toolbar and the bars and notices under it
// stay; a sheet taller than the screen scrolls as a whole. Pictures of the
// signed-in main window there, whose toolbar labels read on their ground.
#include "backend/LocalBackend.h"
#include "records/UserDefaults.h"
#include "shell/SessionFlow.h"
#include "shell/SidebarProjectModel.h"
#include "shell/WindowFrame.h"
#include "shell/views/ErrorBanner.h"
#include "shell/views/LocalServiceNotice.h"
#include "shell/views/MainToolbar.h"
#include "shell/views/MainView.h"
#include "shell/views/MainWindow.h"
#include "shell/views/RootView.h"
#include "shell/views/SidebarLists.h"
#include "shell/views/SidebarView.h"
#include "store/StoreFixture.h"
#include "store/TimerStore.h"
#include "support/Await.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "support/TestScreen.h"
#include "tasks/TaskListModel.h"
#include "tasks/views/DetailView.h"
#include "tasks/views/ProjectColumn.h"
#include "tasks/views/TaskListView.h"
#include "tasks/views/TaskRowCard.h"
#include "text/FeatureTexts.h"
#include "text/TextFill.h"
#include "timer/views/StickyTimerBar.h"
#include "ui/ScreenFit.h"
#include "ui/SheetChrome.h"
#include "ui/UiTestSupport.h"
#include "updater/views/VersionHistorySheet.h"
#include "updater/views/VersionRow.h"

#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// The same text sizes the test screen and goes into the picture names, so pictures of the two
// sizes do not overwrite each other. The default applies when the variable is not set.
QString screenName()
{
    return qEnvironmentVariable("VORNELO_TEST_SCREEN", u"1366x768"_s);
}

// "1366x768" splits into 1366 and 768. Text without exactly two parts gives an invalid size, which
// the comparison in initTestCase() then turns down.
QSize smallScreenSize()
{
    const QStringList parts = screenName().split(u'x');
    return parts.size() == 2 ? QSize(parts.at(0).toInt(), parts.at(1).toInt()) : QSize();
}

// The main window over a launched session, shown.
struct SignedInWindow
{
    // The fixture has to outlive this object, since the session works on its sign-in and store.
    // Launching does not mean the main view is there yet: tests wait for ready() before they reach
    // into it.
    explicit SignedInWindow(StoreFixture& fx)
        : session(fx.auth(), fx.store(), timer, [](const std::optional<QString>&) {}), window(session)
    {
        session.launch();
        window.show();
    }

    // The main view shows the session, the splash is gone.
    bool ready() const { return window.mainView() && !window.rootView()->splash(); }

    // The order of these members matters: the session is built on the timer and the window on the
    // session, and they are destroyed the other way round.
    TimerStore timer;
    SessionFlow session;
    MainWindow window;
};

// The scroll areas around `widget`, innermost first.
QList<QScrollArea*> scrollAreasAround(QWidget* widget)
{
    // The walk starts at the parent, so the widget itself is not counted. The innermost area comes
    // first, and pictures() relies on the outermost being last.
    QList<QScrollArea*> areas;
    for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(above))
            areas.append(area);
    }
    return areas;
}

// Scrolls every scroll area around the main window's task list to its end;
// whether any of them could scroll.
bool scrollTaskListToItsEnd(MainWindow& window)
{
    TaskListView* list = window.mainView()->detailView()->projectColumn()->list();
    bool scrolled = false;
    for (QScrollArea* area : scrollAreasAround(list)) {
        QScrollBar* scroll = area->verticalScrollBar();
        // One area with room to scroll is enough. Callers check the result, because a bar that
        // "stays in place" proves nothing when nothing moved.
        scrolled = scrolled || scroll->maximum() > 0;
        scroll->setValue(scroll->maximum());
    }
    // Lets the layout and paint work that scrolling set off finish before callers read positions.
    QCoreApplication::processEvents();
    return scrolled;
}

// Where the label of a toolbar button that shows its icon and text lies in
// the window: the button less its icon.
QRect smallScreenLabelArea(const QToolButton* button, const QWidget& window)
{
    // Assumes the icon stands at the left. With an icon 16 wide in a button 90 wide, the label
    // area starts at 24 and is 66 wide, so the icon's colours do not enter the contrast measured
    // there.
    const int iconRoom = button->iconSize().width() + 8;
    const QRect inButton(iconRoom, 0, button->width() - iconRoom, button->height());
    return {button->mapTo(&window, inButton.topLeft()), inButton.size()};
}

} // namespace

// Most tests follow one path: forget the saved window frame, insert projects and tasks, open a
// SignedInWindow, wait until it is exposed and ready, select a project, then scroll and measure.
// The data goes in before the window opens. Positions are compared in window coordinates, or in
// global ones where the screen matters.
class SmallScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Some tests switch the shared language for a row, so English is put back at the end.
    void cleanupTestCase() { Loc::shared().setLang(u"en"_s); }
    // Qt Test calls this before each test and each data row, so no row sees the projects, tasks or
    // running timer of the one before.
    void init() { m_fx.reset(); }
    void mainWindowOpensWithinReach_data();
    void mainWindowOpensWithinReach();
    void sheetScrollsAsAWholeWhenTallerThanTheScreen_data();
    void sheetScrollsAsAWholeWhenTallerThanTheScreen();
    void toolbarStaysWhileTheContentScrolls();
    void timerBarStaysWithTheToolbar();
    void versionRowStaysWithinReach();
    void oneScrollBarBesideTheContent_data();
    void oneScrollBarBesideTheContent();
    void noticesStayWithTheToolbar_data() { UiTest::addLookRows(); }
    void noticesStayWithTheToolbar();
    void pictures_data() { UiTest::addLookRows(); }
    void pictures();

private:
    // Shared by all tests. Windows over it are locals of the tests, so they are gone before the
    // next reset().
    StoreFixture m_fx;
};

void SmallScreenTest::initTestCase()
{
    // All the later measurements depend on this size. When initTestCase() fails, Qt Test runs none
    // of the tests, so a wrong screen shows up once, here.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), smallScreenSize());
    StoreFixture::startServer();
    // As the program does at its start.
    ScreenFit::install();
}

// A saved frame is written as x, y, width and height, and may be followed by the rectangle of the
// screen it was on.
void SmallScreenTest::mainWindowOpensWithinReach_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("whollyInside");
    QTest::newRow("a fresh start") << QString() << true;
    // Where the window used to be centred without being held to the screen.
    QTest::newRow("saved with its top above the screen") << u"43 -46 1180 860"_s << true;
    // 1800 by 1100 is larger than either test screen, so moving the window is not enough: it has
    // to shrink as well.
    QTest::newRow("saved on a larger screen at the same place") << u"40 30 1800 1100"_s << true;
    // 640 + 1280 = 1920, so the frame touched the right edge of its old screen and lies partly
    // beyond this one.
    QTest::newRow("saved wholly on a larger screen, at its right edge")
        << u"640 24 1280 1000 0 0 1920 1080"_s << true;
    // 700 + 1080 = 1780 goes beyond the right edge, while the size itself fits. Such a place need
    // not be corrected, so this row checks only the size, the minimum and the menu bar's corner.
    QTest::newRow("saved partly off the right-hand side") << u"700 100 1080 600 0 0 1366 768"_s << false;
}

void SmallScreenTest::mainWindowOpensWithinReach()
{
    QFETCH(QString, saved);
    QFETCH(bool, whollyInside);
    // A fresh start means that the key is absent, not that it holds an empty text. This has to be
    // settled before the window is made.
    if (saved.isEmpty())
        UserDefaults::open().remove(QLatin1StringView(WindowFrame::savedFrameKey));
    else
        UserDefaults::open().setValue(QLatin1StringView(WindowFrame::savedFrameKey), saved);
    // The session is not launched here, since the frame and the menu bar can be checked without
    // signed-in content.
    TimerStore timer;
    SessionFlow session(m_fx.auth(), m_fx.store(), timer, [](const std::optional<QString>&) {});
    MainWindow window(session);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QRect area = window.screen()->availableGeometry();
    // The frame includes the title bar and borders. The window's own size would leave them out and
    // let a window pass that is too tall by its title bar.
    const QRect frame = window.frameGeometry();
    QVERIFY2(frame.width() <= area.width() && frame.height() <= area.height(),
             qPrintable(u"%1 x %2"_s.arg(frame.width()).arg(frame.height())));
    const QRect menuBar(window.menuBar()->mapToGlobal(QPoint(0, 0)), window.menuBar()->size());
    // Only the top left corner is checked, because in the last row the menu bar may run off the
    // right side and still be in reach.
    QVERIFY2(area.contains(menuBar.topLeft()), qPrintable(u"menu bar at y = %1"_s.arg(menuBar.top())));
    if (whollyInside)
        QVERIFY(area.contains(frame));

    // The minimum gives way to the screen.
    QVERIFY(window.minimumHeight() <= area.height());
    // With a minimum larger than the screen, the window could not be made to fit it.
    QVERIFY(window.minimumWidth() <= area.width());
}

// 600 is less and 900 is more than the height of both test screens, 720 and 768, so the rows hold
// for either.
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
    // The stretch pushes Save to the bottom edge of the page, where it can be reached only by
    // scrolling if the sheet is too tall.
    column->addStretch(1);
    auto* save = new QPushButton(u"Save"_s);
    column->addWidget(save);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));

    const QRect area = sheet.screen()->availableGeometry();
    QVERIFY(area.contains(sheet.frameGeometry()));
    // A sheet that fits keeps the height asked for: 600 < 600 is false. At 900 the window has to
    // be lower than 900.
    QCOMPARE(sheet.height() < height, scrolls);
    QScrollArea* page = sheet.findChild<QScrollArea*>();
    QVERIFY(page);
    QCOMPARE(page->verticalScrollBar()->maximum() > 0, scrolls);
    // The page keeps its full height inside the smaller window, so its contents are scrolled and
    // not squeezed together.
    QCOMPARE(page->widget()->height(), height);
    // The last control is reached by scrolling the sheet.
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    // Mapped to the viewport, so the button's place takes the scrolling into account and all of it
    // has to show.
    const QRect shown(save->mapTo(page->viewport(), QPoint(0, 0)), save->size());
    QVERIFY(page->viewport()->rect().contains(shown));
}

// The menu bar and the toolbar stay in place while the content below them
// scrolls to its bottom, and while a task near the bottom is opened there.
void SmallScreenTest::toolbarStaysWhileTheContentScrolls()
{
    UserDefaults::open().remove(QLatin1StringView(WindowFrame::savedFrameKey));
    const Project site = StoreFixture::insertProject(m_fx.me(), u"Bakery website"_s);
    QList<TaskItem> tasks;
    // Twelve tasks make the content taller than the window, without which nothing would scroll.
    for (int number = 1; number <= 12; ++number)
        tasks.append(StoreFixture::insertTask(m_fx.me(), site.id, u"Task %1"_s.arg(number)));
    SignedInWindow shown(m_fx);
    MainWindow& window = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(shown.ready(), 20000);
    m_fx.store().view().setSelectedProjectId(site.id);
    TaskListView* list = window.mainView()->detailView()->projectColumn()->list();
    // The list fills some time after the project is selected, so its rows are awaited before
    // anything is measured.
    QTRY_COMPARE(list->model()->rowCount(), tasks.size());

    QWidget* toolbar = window.mainView()->toolbar();
    // The toolbar belongs at the left edge, straight below the menu bar. The same point is
    // compared before scrolling, after it and after the task is opened.
    const QPoint underTheMenuBar(0, window.menuBar()->height());
    QCOMPARE(toolbar->mapTo(&window, QPoint(0, 0)), underTheMenuBar);
    bool scrolled = false;
    for (QScrollArea* area : scrollAreasAround(list)) {
        QScrollBar* bar = area->verticalScrollBar();
        scrolled = scrolled || bar->maximum() > 0;
        bar->setValue(bar->maximum());
    }
    QVERIFY2(scrolled, "the window is smaller than its content");
    QCOMPARE(toolbar->mapTo(&window, QPoint(0, 0)), underTheMenuBar);

    // The last task, where it shows now.
    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
    // The areas around the list are at their end already; this brings the row into view within the
    // list itself.
    list->scrollTo(last);
    const QRect row = list->visualRect(last);
    // The layout is worked out from the row's own data and elapsed text, so the click lands on the
    // title wherever the row's contents put it.
    const QPoint title = TaskRowCard::layout(row, last.data(TaskListModel::RowDataRole).value<TaskRowData>(),
                                             last.data(TaskListModel::ElapsedRole).toString())
                             .title.center()
                             .toPoint();
    // A click outside the viewport would not reach the row, and the wait below would run out
    // without saying why.
    QVERIFY(list->viewport()->rect().contains(title));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, title);
    QTRY_VERIFY(m_fx.store().view().selectedTaskId().has_value());
    QCOMPARE(toolbar->mapTo(&window, QPoint(0, 0)), underTheMenuBar);
    QVERIFY(toolbar->isVisible());
    // The visible region shrinks when a parent clips the toolbar or a sibling covers it, so equal
    // rectangles mean that it shows whole.
    QCOMPARE(toolbar->visibleRegion().boundingRect(), toolbar->rect());
}

// The running timer's bar stays under the toolbar while the content below
// scrolls, also after a reload and in a window opened anew.
void SmallScreenTest::timerBarStaysWithTheToolbar()
{
    Loc::shared().setLang(u"en"_s);
    UserDefaults::open().remove(QLatin1StringView(WindowFrame::savedFrameKey));
    const Project site = StoreFixture::insertProject(m_fx.me(), u"Bakery website"_s);
    QList<TaskItem> tasks;
    for (int number = 1; number <= 12; ++number)
        tasks.append(StoreFixture::insertTask(m_fx.me(), site.id, u"Task %1"_s.arg(number)));

    // The first round starts the timer in an open window and reloads. The second opens a new
    // window, with a new TimerStore, while the fixture still holds the running task, and stops the
    // timer at its end.
    for (int opened = 0; opened < 2; ++opened) {
        SignedInWindow shown(m_fx);
        MainWindow& window = shown.window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(shown.ready(), 20000);
        m_fx.store().view().setSelectedProjectId(site.id);
        if (opened == 0)
            QVERIFY(awaitTask(m_fx.store().tasks().startTimer(tasks.last(), m_fx.auth())));
        QWidget* bar = window.mainView()->timerBar();
        QTRY_VERIFY(bar->isVisible());
        QWidget* toolbar = window.mainView()->toolbar();
        // The toolbar's height, taken as a y within it, gives the first line below it: the place
        // where the bar's top has to be.
        const QPoint underTheToolbar = toolbar->mapTo(&window, QPoint(0, toolbar->height()));

        // The scrolling stands first, so the bar's place, its visible part and its width are read
        // afterwards. If nothing could scroll, the whole check fails.
        const auto staysInPlace = [&]() {
            return scrollTaskListToItsEnd(window) && bar->mapTo(&window, QPoint(0, 0)) == underTheToolbar &&
                   bar->visibleRegion().boundingRect() == bar->rect() && bar->width() == window.width();
        };
        QVERIFY(staysInPlace());
        if (opened == 0) {
            QVERIFY(!Screenshots::save(&window, u"small-screen-%1-timer-bar-scrolled"_s.arg(screenName()))
                         .isNull());
            // A reload while the window is open.
            awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
            // Checked at once and not awaited: the bar must be showing as soon as the reload is
            // done.
            QVERIFY(bar->isVisible());
            QVERIFY(staysInPlace());
        } else {
            const std::optional<TaskItem> running = m_fx.store().tasks().runningTask();
            // Ends the test when no task is running, so that the next line does not read an empty
            // optional.
            QVERIFY(running);
            QVERIFY(awaitTask(m_fx.store().tasks().stopTimer(*running, m_fx.auth())));
            QTRY_VERIFY(!bar->isVisible());
        }
    }
}

// The notice of the application's own data service that stopped and the
// error banner stay under the toolbar, whole, with the task list scrolled to
// its end; their white text reads on their red in both looks.
void SmallScreenTest::noticesStayWithTheToolbar()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(QString, language);
    // The look and the language are set before the window is built, so it is made and painted with
    // both.
    const UiTest::SchemeScope look(scheme);
    Loc::shared().setLang(language);
    UserDefaults::open().remove(QLatin1StringView(WindowFrame::savedFrameKey));
    const Project site = StoreFixture::insertProject(m_fx.me(), u"Bakery website"_s);
    for (int number = 1; number <= 12; ++number)
        StoreFixture::insertTask(m_fx.me(), site.id, u"Task %1"_s.arg(number));

    SignedInWindow shown(m_fx);
    MainWindow& window = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(shown.ready(), 20000);
    m_fx.store().view().setSelectedProjectId(site.id);
    // Both states outlast the window, so they are cleared also when a check ends the test early.
    // The guard is declared after the window and therefore runs while the window still exists.
    const auto running = qScopeGuard([this] {
        LocalBackend::shared().reset();
        m_fx.store().setLastError(std::nullopt);
    });
    const QString reason = authScreenText(u"refusedNoPort"_s, language);
    LocalBackend::shared().setStopped(
        TextFill::braces(authScreenText(u"serviceNotRestarted"_s, language), {{u"reason"_s, reason}}));
    m_fx.store().setLastError(u"Update task failed: the server did not answer."_s);
    auto* notice = window.mainView()->findChild<LocalServiceNotice*>();
    QVERIFY(notice);
    ErrorBanner* banner = window.mainView()->errorBanner();
    // Both are shown at once, the case in which they take the most room from the content below.
    QTRY_VERIFY(notice->isVisible() && banner->isVisible());

    QVERIFY(scrollTaskListToItsEnd(window));
    QWidget* toolbar = window.mainView()->toolbar();
    const int underTheToolbar = toolbar->mapTo(&window, QPoint(0, toolbar->height())).y();
    // Taken after scrolling, so the contrast of both notices is measured in the state that is
    // checked here.
    const QImage picture = window.grab().toImage();
    for (QWidget* shownNotice : {static_cast<QWidget*>(notice), static_cast<QWidget*>(banner)}) {
        const QRect inWindow(shownNotice->mapTo(&window, QPoint(0, 0)), shownNotice->size());
        // The two cannot both start right at the toolbar's lower edge, so the top may lie at or
        // below it, as long as the notice stays within the window.
        QVERIFY2(inWindow.top() >= underTheToolbar && window.rect().contains(inWindow),
                 qPrintable(u"%1 at y = %2"_s.arg(shownNotice->accessibleName()).arg(inWindow.top())));
        QCOMPARE(shownNotice->visibleRegion().boundingRect(), shownNotice->rect());
        // Its white text stands out as much as the other texts do.
        const double contrast = UiTest::textContrast(picture, inWindow);
        QVERIFY2(contrast >= 4.5, qPrintable(u"%1: %2:1"_s.arg(shownNotice->accessibleName()).arg(contrast)));
    }
    QVERIFY(!Screenshots::save(&window, u"small-screen-%1-notices-scrolled"_s.arg(screenName()) +
                                            UiTest::lookSuffix(scheme, language))
                 .isNull());
}

// The sidebar keeps to the window's height: its list of projects scrolls in
// the room left above the version row, whose link to every update stays on
// the screen while the content column scrolls.
void SmallScreenTest::versionRowStaysWithinReach()
{
    UserDefaults::open().remove(QLatin1StringView(WindowFrame::savedFrameKey));
    Project site;
    // Each round replaces the project, so the tasks below go to Project 16, which is also the one
    // selected.
    for (int number = 1; number <= 16; ++number)
        site = StoreFixture::insertProject(m_fx.me(), u"Project %1"_s.arg(number));
    for (int number = 1; number <= 12; ++number)
        StoreFixture::insertTask(m_fx.me(), site.id, u"Task %1"_s.arg(number));
    SignedInWindow shown(m_fx);
    MainWindow& window = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(shown.ready(), 20000);
    m_fx.store().view().setSelectedProjectId(site.id);
    SidebarView* sidebar = window.mainView()->sidebar();
    // Sixteen is a lower limit, so further lines in the model do no harm.
    QTRY_VERIFY(sidebar->projectModel()->rowCount() >= 16);
    QPushButton* link = sidebar->versionRow()->historyLink();
    const QRect screen = window.screen()->availableGeometry();
    // QVERIFY2 and QCOMPARE return only from this lambda, not from the test. That is why
    // currentTestFailed() is asked after each call.
    const auto onScreen = [&screen, &sidebar, &link] {
        for (QWidget* part : {static_cast<QWidget*>(sidebar->versionRow()), static_cast<QWidget*>(link)}) {
            // Global coordinates, because the screen's rectangle is global too.
            const QRect placed(part->mapToGlobal(QPoint(0, 0)), part->size());
            QVERIFY2(part->isVisible() && screen.contains(placed),
                     qPrintable(u"%1 at y = %2 to %3"_s.arg(part->accessibleName())
                                    .arg(placed.top())
                                    .arg(placed.bottom())));
            QCOMPARE(part->visibleRegion().boundingRect(), part->rect());
        }
    };
    // The project column has to be the page on show, or the scrolling below would act on a list
    // nobody sees.
    QTRY_VERIFY(window.mainView()->detailView()->currentPage() ==
                window.mainView()->detailView()->projectColumn());
    onScreen();
    if (QTest::currentTestFailed())
        return;
    // The content column beside the sidebar fits the window's width: it scrolls only up and down.
    QWidget* column = window.mainView()->detailView();
    // Climbs from the detail view to the first scroll area around it, which is the content column.
    while (column && !qobject_cast<QScrollArea*>(column))
        column = column->parentWidget();
    QVERIFY(column);
    // A maximum of 0 means there is nothing to scroll sideways, so the content is no wider than
    // the column.
    QCOMPARE(static_cast<QScrollArea*>(column)->horizontalScrollBar()->maximum(), 0);
    QVERIFY(scrollTaskListToItsEnd(window));
    // Asked again after scrolling: a version row inside the scrolled content would have moved off
    // the screen by now.
    onScreen();
    if (QTest::currentTestFailed())
        return;
    // The sixteen projects do not fit, and the list itself takes up the difference instead of
    // pushing the version row down.
    QVERIFY(sidebar->projectList()->verticalScrollBar()->maximum() > 0);
    // A real mouse click shows that the link works where it stands, not just that it is visible.
    QTest::mouseClick(link, Qt::LeftButton);
    QTRY_VERIFY(sidebar->versionRow()->historySheet());
    sidebar->versionRow()->historySheet()->close();
}

// These names are compared as text in the test. "welcome" matches none of its branches, so that
// row leaves the selection as it is after launch.
void SmallScreenTest::oneScrollBarBesideTheContent_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("project column") << u"project"_s;
    QTest::newRow("task inspector") << u"task"_s;
    QTest::newRow("welcome screen") << u"welcome"_s;
    QTest::newRow("earnings") << u"earnings"_s;
    QTest::newRow("trips") << u"trips"_s;
}

// Each page of the content column scrolls up and down with one scroll bar at
// its right-hand edge, never with a second one beside it.
void SmallScreenTest::oneScrollBarBesideTheContent()
{
    QFETCH(QString, page);
    UserDefaults::open().remove(QLatin1StringView(WindowFrame::savedFrameKey));
    const Project site = StoreFixture::insertProject(m_fx.me(), u"Bakery website"_s);
    QList<TaskItem> tasks;
    for (int number = 1; number <= 12; ++number)
        tasks.append(StoreFixture::insertTask(m_fx.me(), site.id, u"Task %1"_s.arg(number)));
    SignedInWindow shown(m_fx);
    MainWindow& window = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(shown.ready(), 20000);
    DetailView* detail = window.mainView()->detailView();
    TaskListView* list = detail->projectColumn()->list();
    ViewState& view = m_fx.store().view();
    // The inspector row selects the project first too, and waits for its tasks before it picks one
    // of them.
    if (page == u"project"_s || page == u"task"_s) {
        view.setSelectedProjectId(site.id);
        QTRY_COMPARE(list->model()->rowCount(), tasks.size());
    }
    if (page == u"task"_s)
        view.setSelectedTaskId(tasks.last().id);
    else if (page == u"earnings"_s)
        view.setSidebarSelection(ViewState::SidebarSelection::earnings());
    else if (page == u"trips"_s)
        view.setSidebarSelection(ViewState::SidebarSelection::trips());
    QTRY_VERIFY(detail->currentPage() && detail->currentPage()->isVisible());
    if (page == u"project"_s)
        QCOMPARE(detail->currentPage(), detail->projectColumn());

    QWidget* column = detail;
    while (column && !qobject_cast<QScrollArea*>(column))
        column = column->parentWidget();
    QVERIFY(column);
    // The column's right edge in window coordinates, so bars of nested areas can be compared with
    // it directly.
    const int rightEdge = column->mapTo(&window, QPoint(column->width(), 0)).x();
    QCoreApplication::processEvents();
    QStringList besideTheEdge;
    // The search goes through all levels, so it finds the column's own bar as well as those of
    // lists and areas inside it.
    for (QScrollBar* bar : column->findChildren<QScrollBar*>()) {
        // A scroll area keeps its bar hidden while nothing needs scrolling, and a hidden bar is
        // not a second one to the user.
        if (bar->orientation() != Qt::Vertical || !bar->isVisible())
            continue;
        const QRect placed(bar->mapTo(&window, QPoint(0, 0)), bar->size());
        // Finds the area the bar belongs to, so that a failure names its class.
        QWidget* area = bar->parentWidget();
        while (area && !qobject_cast<QAbstractScrollArea*>(area))
            area = area->parentWidget();
        // Two bar widths cover the bar at the edge and one right beside it. With the edge at 1366
        // and bars 14 wide the limit is 1338: bars ending at 1365 and 1351 both count, one further
        // left does not.
        if (placed.right() >= rightEdge - 2 * bar->width())
            besideTheEdge.append(
                u"%1 at x = %2"_s.arg(QString::fromLatin1(area ? area->metaObject()->className() : "?"))
                    .arg(placed.left()));
    }
    // None is fine as well, for a page that fits without scrolling.
    QVERIFY2(besideTheEdge.size() <= 1, qPrintable(besideTheEdge.join(u", "_s)));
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

    SignedInWindow shown(m_fx);
    MainWindow& window = shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(shown.ready(), 20000);
    m_fx.store().view().setSelectedProjectId(site.id);
    QCoreApplication::processEvents();
    const QString name = u"small-screen-%1-main-window"_s.arg(screenName());
    // Keeps the pictures of each look and language apart.
    const QString suffix = UiTest::lookSuffix(scheme, language);
    // The contrast below is measured in this same picture, so the numbers belong to what was
    // saved.
    const QImage picture = Screenshots::save(&window, name + suffix);
    QVERIFY(!picture.isNull());
    const MainToolbar* toolbar = window.mainView()->toolbar();
    for (const QToolButton* labelled :
         {toolbar->commandButton(), toolbar->searchButton(), toolbar->newButton()}) {
        // An empty label would leave only background to measure, and the contrast would say
        // nothing about text.
        QVERIFY(!labelled->text().isEmpty());
        const double contrast = UiTest::textContrast(picture, smallScreenLabelArea(labelled, window));
        QVERIFY2(contrast >= 4.5, qPrintable(u"%1: %2:1"_s.arg(labelled->text()).arg(contrast)));
    }
    TaskListView* list = window.mainView()->detailView()->projectColumn()->list();
    // The last area is the outermost one, so the whole content column moves and the list's inner
    // position stays. There has to be at least one area, as constLast() may not be called on an
    // empty list.
    QScrollBar* scroll = scrollAreasAround(list).constLast()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    QVERIFY(!Screenshots::save(&window, name + u"-scrolled"_s + suffix).isNull());
}

namespace {

// The test's one screen, made before the application starts.
int smallScreenTestMain(int argc, char** argv)
{
    // Qt sets up its screens while the application object is made, so a size given later would
    // come too late.
    TestScreen::use(screenName());
    QApplication app(argc, argv);
    // Point sizes turn into the same number of pixels on each machine, which the heights and the
    // pictures depend on.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Made after the application, so the fixture inside it is built and destroyed while the
    // application exists.
    SmallScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(SmallScreenTest, smallScreenTestMain)
#include "tst_smallscreen.moc"
