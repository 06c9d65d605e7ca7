// The task switcher of the floating window: its search and browse modes over
// the store's lists, and choosing a task against vornelo-server.
#include "TimerTestSupport.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"
#include "timer/SwitcherRows.h"
#include "timer/views/FloatingTimerWindow.h"
#include "timer/views/FloatingWidget.h"
#include "timer/views/RoundIconButton.h"
#include "timer/views/TaskSwitcherPicker.h"

#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Reads the display text of each row straight from the model, in model order, so rows scrolled out
// of view or disabled are listed too.
QStringList titles(const QListView* view)
{
    QStringList shown;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        shown.append(view->model()->index(row, 0).data().toString());
    return shown;
}

// Sends a real mouse click to the first row whose text equals the title, so the view's own click
// handling runs. QFAIL returns from this helper only: the calling test is marked as failed but
// runs on.
void clickRow(QListView* view, const QString& title)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (index.data().toString() == title) {
            // visualRect() is in viewport coordinates, so a row below the visible part has to be
            // scrolled in first or the click would land outside the viewport.
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            return;
        }
    }
    QFAIL(qPrintable(u"no row "_s + title));
}

// Tells the card's round buttons apart by accessible name, the one text they are matched on here;
// gives null when none matches.
RoundIconButton* switcherButton(QWidget& card, const QString& help)
{
    for (RoundIconButton* candidate : card.findChildren<RoundIconButton*>()) {
        if (candidate->accessibleName() == help)
            return candidate;
    }
    return nullptr;
}

// Fills a store without the server: Garden holds two open tasks and a completed one, Kitchen a
// single open one. "Weekly" stands only in a description and "Garden" only as a project name, so a
// hit on either shows which field was searched.
void seedGarden(AppStore& store)
{
    TaskItem watering = LocalRows::task(u"t2"_s, u"p1"_s, u"Water plants"_s);
    watering.description = u"Weekly round of the pots"_s;
    TaskItem finished = LocalRows::task(u"t3"_s, u"p1"_s, u"Mow lawn"_s);
    finished.status = TaskStatus::completed;
    LocalRows::seed(store,
                    {LocalRows::project(u"p1"_s, u"Garden"_s), LocalRows::project(u"p2"_s, u"Kitchen"_s)},
                    {LocalRows::task(u"t1"_s, u"p1"_s, u"Prune hedges"_s), watering, finished,
                     LocalRows::task(u"t4"_s, u"p2"_s, u"Paint wall"_s)});
}

} // namespace

class SwitcherTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    // Runs before each data row as well as before each plain test function, so no row sees what an
    // earlier one left in the fixture.
    void init() { m_fx.reset(); }

    void searchFindsTasks_data();
    void searchFindsTasks();
    void browsePanesFollowThePickerProject();
    void choosingATaskMovesTheTimerAndCloses();
    void clickAndActivationStartOnce();
    void searchButtonFocusesTheField();

private:
    StoreFixture m_fx;
};

void SwitcherTest::searchFindsTasks_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("searching");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("emptyText");

    // Space, tab and no-break space together still count as no search. The expected list stays
    // empty because this row is compared with the task pane instead.
    QTest::newRow("blanks keep the panes") << u" \t\u00a0"_s << false << QStringList() << QString();
    QTest::newRow("case folded") << u"PAINT"_s << true << QStringList{u"Paint wall"_s} << QString();
    // No task has the word in its title or description; all three come in through their project,
    // the completed one included.
    QTest::newRow("project name lists all its tasks")
        << u"garden"_s << true << QStringList{u"Prune hedges"_s, u"Water plants"_s, u"Mow lawn"_s}
        << QString();
    QTest::newRow("description") << u"weekly"_s << true << QStringList{u"Water plants"_s} << QString();
    // The query is not trimmed: "Prune hedges" does contain a blank followed by "hedges".
    QTest::newRow("leading blank is part of the needle")
        << u" hedges"_s << true << QStringList{u"Prune hedges"_s} << QString();
    // Here the untrimmed blank costs the hit, since nothing precedes "Prune" in the title. The
    // message quotes the query with its blank.
    QTest::newRow("leading blank before a first word")
        << u" Prune"_s << true << QStringList() << u"No tasks match \" Prune\"."_s;
    // Case is folded but accents are not: the accented letter does not match the plain "u" of
    // "Prune".
    QTest::newRow("accents not folded")
        << u"pr\u00fane"_s << true << QStringList() << u"No tasks match \"pr\u00fane\"."_s;
}

void SwitcherTest::searchFindsTasks()
{
    QFETCH(QString, query);
    QFETCH(bool, searching);
    QFETCH(QStringList, expected);
    QFETCH(QString, emptyText);
    AppStore store;
    seedGarden(store);
    // Opens on Kitchen, so its task is what the panes show whenever no search runs.
    TaskSwitcherPicker picker(store, m_fx.auth(), u"p2"_s, false);
    picker.show();
    picker.searchField()->insert(query);

    QCOMPARE(TaskSwitch::isSearching(query), searching);
    // The two modes fill different lists, so only the one belonging to the mode is compared.
    if (searching)
        QCOMPARE(titles(picker.resultsList()), expected);
    else
        QCOMPARE(titles(picker.tasksList()), QStringList{u"Paint wall"_s});
    QCOMPARE(picker.emptyText(), emptyText);

    // Clearing returns to the panes with the picker project unchanged.
    QToolButton* clear = picker.findChild<QToolButton*>();
    // Checked for the row of blanks too: the button depends on the field holding text, not on a
    // search being under way.
    QVERIFY(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(picker.searchField()->text(), QString());
    QVERIFY(!clear->isVisible());
    QCOMPARE(picker.pickerProjectId(), u"p2"_s);
    QCOMPARE(titles(picker.tasksList()), QStringList{u"Paint wall"_s});
}

void SwitcherTest::browsePanesFollowThePickerProject()
{
    AppStore store;
    seedGarden(store);
    // With no project picked the task pane has nothing to list, which gives a different empty text
    // from that of a search without hits.
    TaskSwitcherPicker picker(store, m_fx.auth(), std::nullopt, false);
    picker.show();
    QCOMPARE(picker.emptyText(), u"No tasks here."_s);
    QCOMPARE(titles(picker.projectsList()), (QStringList{u"Garden"_s, u"Kitchen"_s}));

    // Stays empty until the signal comes, so the comparison below also proves that the click was
    // reported.
    std::optional<QString> told;
    connect(&picker, &TaskSwitcherPicker::pickerProjectIdChanged, this,
            [&](std::optional<QString> id) { told = id; });
    clickRow(picker.projectsList(), u"Garden"_s);
    QCOMPARE(told, u"p1"_s);
    // Completed tasks come last under the filter "all" and cannot be chosen.
    QCOMPARE(titles(picker.tasksList()), (QStringList{u"Prune hedges"_s, u"Water plants"_s, u"Mow lawn"_s}));
    // Row 2 is the completed task and row 0 an open one. The model itself withholds the enabled
    // flag, so this does not hang on how the view draws the row.
    QVERIFY(!(picker.tasksList()->model()->index(2, 0).flags() & Qt::ItemIsEnabled));
    QVERIFY(picker.tasksList()->model()->index(0, 0).flags() & Qt::ItemIsEnabled);

    // The filter belongs to the store's view state, not to the picker; the open picker has to
    // follow the change without being told and without a wait.
    store.view().setTaskFilter(ViewState::TaskFilter::done);
    QCOMPARE(titles(picker.tasksList()), QStringList{u"Mow lawn"_s});
}

void SwitcherTest::choosingATaskMovesTheTimerAndCloses()
{
    const TestUser& me = m_fx.me();
    const Project project = StoreFixture::insertProject(me, u"Studio"_s);
    const TaskItem first = StoreFixture::insertTask(me, project.id, u"first"_s);
    const TaskItem second = StoreFixture::insertTask(me, project.id, u"second"_s);
    // Starting 600 seconds back keeps the whole 40-second run in the past, since the clock ends up
    // 560 seconds behind the real time.
    TestClock clock(QDateTime::currentDateTimeUtc().addSecs(-600));
    AppStore& store = m_fx.store();
    TimerStore timer;
    store.tasks().setTimerStore(&timer);
    // The project and tasks were inserted without going through this store, so it has to fetch
    // them before the lists can show them.
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    QVERIFY(awaitTask(store.tasks().startTimer(first, m_fx.auth())));
    // These are the 40 seconds expected in the first task's entry at the end.
    clock.advance(40);

    FloatingTimerWindow window(store, m_fx.auth(), timer);
    window.showWindow();
    QTest::mouseClick(switcherButton(window.card(), u"Switcher"_s), Qt::LeftButton);
    QVERIFY(window.switcher());
    // Opened on the running task's project.
    QCOMPARE(window.switcher()->pickerProjectId(), project.id);
    clickRow(window.switcher()->tasksList(), u"second"_s);

    // Choosing a task starts it asynchronously, so the switcher goes away some time after the
    // click. Once it is gone the second task must already be running, as the next line checks
    // without a wait.
    QTRY_VERIFY(!window.switcher());
    QCOMPARE(store.tasks().runningTask().value().id, second.id);
    // Asks the server rather than the store, so the entry written for the first task is proved to
    // be saved there, once and with its full length.
    const QList<TimeEntry> entries = awaitTask(Supabase::shared().select<TimeEntry>(
        u"time_entries"_s, me.token, {{u"task_id"_s, u"eq."_s + first.id}}));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().duration_seconds, 40);
}

void SwitcherTest::clickAndActivationStartOnce()
{
    const TestUser& me = m_fx.me();
    const Project project = StoreFixture::insertProject(me, u"Studio"_s);
    StoreFixture::insertTask(me, project.id, u"first"_s);
    const TaskItem second = StoreFixture::insertTask(me, project.id, u"second"_s);
    AppStore& store = m_fx.store();
    TimerStore timer;
    store.tasks().setTimerStore(&timer);
    awaitTask(store.sync().refreshAll(m_fx.auth()));

    TaskSwitcherPicker picker(store, m_fx.auth(), project.id, false);
    picker.show();
    // Set up before the click, so no early signal can slip past the count.
    QSignalSpy picked(&picker, &TaskSwitcherPicker::picked);
    // Where a single click activates a row, one click brings both signals.
    clickRow(picker.tasksList(), u"second"_s);
    // The click has made the row current, so Return acts on the same task and could start it a
    // second time.
    QTest::keyClick(picker.tasksList(), Qt::Key_Return);
    QTRY_COMPARE(picked.count(), 1);
    QCOMPARE(store.tasks().runningTask().value().id, second.id);
    // A second start of the same pick would end after the first.
    QTest::qWait(300);
    QCOMPARE(picked.count(), 1);
}

void SwitcherTest::searchButtonFocusesTheField()
{
    AppStore store;
    seedGarden(store);
    TimerStore timer;
    FloatingTimerWindow window(store, m_fx.auth(), timer);
    window.showWindow();
    QTest::mouseClick(switcherButton(window.card(), u"Switcher"_s), Qt::LeftButton);
    // A check made at once would pass even if the field were about to take the focus; after the
    // wait, a missing focus means that this button did not ask for it.
    QTest::qWait(120); // longer than the field waits before it takes the focus when asked to
    QVERIFY(!window.switcher()->searchField()->hasFocus());
    // Closes the top-level window holding the picker, and waits until the floating window has let
    // go of it, so the next button opens a fresh switcher.
    window.switcher()->window()->close();
    QTRY_VERIFY(!window.switcher());

    QTest::mouseClick(switcherButton(window.card(), u"Search tasks"_s), Qt::LeftButton);
    QTRY_VERIFY(window.switcher()->searchField()->hasFocus());
}

VORNELO_TEST_MAIN(SwitcherTest)
#include "tst_switcher.moc"
