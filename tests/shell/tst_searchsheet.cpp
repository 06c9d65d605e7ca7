// The search sheet driven from the keyboard and the mouse over a store signed
// in to vornelo-server: finding projects and tasks, choosing one, the
// messages, and closing.
#include "ShellTestSupport.h"
#include "shell/SearchListModel.h"
#include "shell/views/FinderOverlay.h"
#include "shell/views/SearchSheet.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Drives a SearchSheet with real key and mouse events over a host window and checks what it lists,
// what it selects in the store's ViewState and that it goes away. Each case gets a new host from
// init(), most fill the server and the store through seedServer(), and open() then puts the sheet
// over the host. Group headings are rows like the others, so the titles gathered here include
// them: a single hit gives two entries, such as "Tasks (1)" and "Paint fence". The cases hold the
// sheet in a QPointer, because its deletion is the sign that it closed.
QStringList titles(const SearchSheet& sheet)
{
    QStringList shown;
    for (const SearchRow& row : sheet.results().rows())
        shown.append(row.title);
    return shown;
}

} // namespace

class SearchSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init();
    // Runs after a failed case too, so the next one does not start with the old host window.
    void cleanup() { m_host.reset(); }

    void arrowsAndReturnOpenTheTask();
    void clickOpensTheProject();
    void messages_data();
    void messages();
    void closing_data();
    void closing();
    void followsTheStore();

private:
    SearchSheet* open();
    void seedServer();

    StoreFixture m_fx;
    Project m_garden;
    Project m_kitchen;
    TaskItem m_hedges;
    TaskItem m_fence;
    std::unique_ptr<QWidget> m_host;
};

void SearchSheetTest::init()
{
    m_fx.reset();
    m_host = std::make_unique<QWidget>();
    // The click outside the sheet in closing() uses a fixed point that depends on this size.
    m_host->resize(1000, 720);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

// Fills the server and then the store. The titles are chosen for the queries: "paint" finds one
// task in each project, "gar" only a project, "fence" a single task. The rows reach the store with
// the refresh at the end, so a sheet opened after this call can find them.
void SearchSheetTest::seedServer()
{
    m_garden = StoreFixture::insertProject(m_fx.me(), u"Garden"_s);
    m_kitchen = StoreFixture::insertProject(m_fx.me(), u"Kitchen"_s);
    m_hedges = StoreFixture::insertTask(m_fx.me(), m_garden.id, u"Prune hedges"_s);
    // 3900 seconds is one hour and 300 seconds, which messages() expects as "1h 5m". Being
    // completed does not keep the task out of the results.
    m_fence = StoreFixture::insertTask(m_fx.me(), m_garden.id, u"Paint fence"_s,
                                       {{u"time_spent_seconds"_s, 3900}, {u"status"_s, u"completed"_s}});
    StoreFixture::insertTask(m_fx.me(), m_kitchen.id, u"Paint wall"_s);
    awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
}

// Gives back a plain pointer that dangles once the sheet has closed, so callers put it in a
// QPointer. A missing focus is only a warning here, since QVERIFY cannot return from a function
// with a result.
SearchSheet* SearchSheetTest::open()
{
    auto* sheet = new SearchSheet(m_fx.store(), m_host.get());
    sheet->open();
    if (!QTest::qWaitFor([sheet] { return sheet->queryField()->hasFocus(); }))
        qWarning("the search field did not take the keyboard");
    return sheet;
}

// The handler connected below clears the task whenever the project changes. The sheet therefore
// has to select the project first and the task after it; the other way round the task would be
// lost and the check on the opened task would fail.
void SearchSheetTest::arrowsAndReturnOpenTheTask()
{
    seedServer();
    ViewState& view = m_fx.store().view();
    view.setSidebarSelection(ViewState::SidebarSelection::earnings());
    // As the main window does: another project closes the open task.
    connect(&view, &ViewState::selectedProjectIdChanged, this,
            [&view] { view.setSelectedTaskId(std::nullopt); });

    QPointer<SearchSheet> sheet = open();
    QVERIFY(sheet->queryField()->hasFocus());
    // Typed in capitals against "Paint fence" and "Paint wall", so the match must ignore case.
    QTest::keyClicks(sheet->queryField(), u"PAINT"_s);
    const QStringList shown = titles(*sheet);
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.first(), u"Tasks (2)"_s);
    // Down moves from the first task to the second; Return opens it.
    const int fence = int(shown.indexOf(u"Paint fence"_s));
    // The order of the two tasks is left open. With the heading at row 0 they take rows 1 and 2,
    // so the larger index is the second task, where one Down from the first must land.
    const int wall = int(shown.indexOf(u"Paint wall"_s));
    QTest::keyClick(sheet->queryField(), Qt::Key_Down);
    QCOMPARE(sheet->results().highlightedRow(), std::max(fence, wall));
    const QString chosenTitle = shown.at(std::max(fence, wall));
    QTest::keyClick(sheet->resultList(), Qt::Key_Return);

    QTRY_VERIFY(sheet.isNull());
    QCOMPARE(FinderOverlay::over(m_host.get()), nullptr);
    const std::optional<TaskItem> opened =
        FinderLists::loadedTask(m_fx.store(), view.selectedTaskId().value_or(QString()));
    QVERIFY(opened);
    QCOMPARE(opened->title, chosenTitle);
    QCOMPARE(view.selectedProjectId(), opened->project_id);
    QCOMPARE(view.sidebarSelection(), ViewState::SidebarSelection::project(opened->project_id));
}

void SearchSheetTest::clickOpensTheProject()
{
    seedServer();
    ViewState& view = m_fx.store().view();
    view.setSelectedProjectId(m_kitchen.id);
    // This task belongs to Garden, the project about to be chosen, and still has to be closed by
    // the click.
    view.setSelectedTaskId(m_hedges.id);
    QPointer<SearchSheet> sheet = open();
    QTest::keyClicks(sheet->queryField(), u"gar"_s);
    // The tasks inside Garden are not listed: a project's name does not make its tasks match.
    QCOMPARE(titles(*sheet), (QStringList{u"Projects (1)"_s, u"Garden"_s}));
    // Row 0 is the heading, so the project is row 1. Its count includes the completed task.
    QCOMPARE(sheet->results().row(1).subtitle, u"2 tasks"_s);
    QListView* list = sheet->resultList();
    // An item view takes mouse events on its viewport, and visualRect() is given in the viewport's
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    QTRY_VERIFY(sheet.isNull());
    QCOMPARE(view.selectedProjectId(), m_garden.id);
    QCOMPARE(view.selectedTaskId(), std::nullopt);
}

void SearchSheetTest::messages_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("empty store, no query") << false << QString() << u"Type to search."_s << QStringList();
    QTest::newRow("empty store, a query") << false << u"x"_s << u"No matches."_s << QStringList();
    QTest::newRow("nothing found") << true << u"zzz"_s << u"No matches."_s << QStringList();
    QTest::newRow("a blank before the first word is kept")
        << true << u" prune"_s << u"No matches."_s << QStringList();
    QTest::newRow("a task and its time")
        << true << u"fence"_s << QString() << QStringList{u"Tasks (1)"_s, u"Paint fence"_s};
}

// A row expects either a message and no results, or results and an empty message. The list has to
// be hidden in the first case, and Return closes the sheet only in the second.
void SearchSheetTest::messages()
{
    QFETCH(bool, withRows);
    QFETCH(QString, query);
    QFETCH(QString, message);
    QFETCH(QStringList, shown);
    if (withRows)
        seedServer();
    QPointer<SearchSheet> sheet = open();
    QTest::keyClicks(sheet->queryField(), query);
    QCOMPARE(sheet->message(), message);
    QCOMPARE(titles(*sheet), shown);
    QCOMPARE(sheet->resultList()->isVisible(), !shown.isEmpty());
    if (!shown.isEmpty())
        QCOMPARE(sheet->results().row(1).subtitle, u"Garden . 1h 5m"_s);
    // Return with nothing found leaves the sheet open.
    QTest::keyClick(sheet->queryField(), Qt::Key_Return);
    if (!shown.isEmpty())
        QTRY_VERIFY(sheet.isNull());
    // With nothing found there is no change to wait for, so pending events get one turn before the
    // sheet is checked to be still there.
    QApplication::processEvents();
    QCOMPARE(sheet.isNull(), !shown.isEmpty());
}

void SearchSheetTest::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Done") << u"done"_s;
    QTest::newRow("Escape in the field") << u"escape"_s;
    QTest::newRow("Escape in the list") << u"list"_s;
    QTest::newRow("click outside") << u"outside"_s;
}

void SearchSheetTest::closing()
{
    QFETCH(QString, how);
    seedServer();
    // Kept for the last check: closing without a choice must leave the selected project as it was.
    const std::optional<QString> shownProject = m_fx.store().view().selectedProjectId();
    QPointer<SearchSheet> sheet = open();
    bool told = false;
    connect(sheet.data(), &FinderPanel::closed, this, [&told] { told = true; });
    if (how == u"done"_s) {
        // findChild() returns the first button it meets, so the text is compared before the click.
        QPushButton* done = sheet->findChild<QPushButton*>();
        QCOMPARE(done->text(), u"Done"_s);
        QTest::mouseClick(done, Qt::LeftButton);
    } else if (how == u"escape"_s) {
        QTest::keyClick(sheet->queryField(), Qt::Key_Escape);
    } else if (how == u"list"_s) {
        sheet->resultList()->setFocus();
        QTest::keyClick(sheet->resultList(), Qt::Key_Escape);
    } else {
        // Ten pixels in from the bottom right corner of the 1000 by 720 host, clear of the sheet.
        QTest::mouseClick(FinderOverlay::over(m_host.get()), Qt::LeftButton, {}, QPoint(990, 710));
    }
    QTRY_VERIFY(sheet.isNull());
    QVERIFY(told);
    // Waited for separately, as the overlay may go later than the sheet.
    QTRY_COMPARE(FinderOverlay::over(m_host.get()), nullptr);
    QCOMPARE(m_fx.store().view().selectedProjectId(), shownProject);
}

// The query is typed once and not touched again. After the refresh the open sheet must list the
// new task by itself, which gives three rows: the heading, "Prune hedges" and "Hedge trimmer oil".
// Their order is not checked.
void SearchSheetTest::followsTheStore()
{
    seedServer();
    QPointer<SearchSheet> sheet = open();
    QTest::keyClicks(sheet->queryField(), u"hedge"_s);
    QCOMPARE(titles(*sheet), (QStringList{u"Tasks (1)"_s, u"Prune hedges"_s}));
    StoreFixture::insertTask(m_fx.me(), m_kitchen.id, u"Hedge trimmer oil"_s);
    awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
    QCOMPARE(titles(*sheet).size(), 3);
    QVERIFY(titles(*sheet).contains(u"Hedge trimmer oil"_s));
}

VORNELO_TEST_MAIN(SearchSheetTest)
#include "tst_searchsheet.moc"
