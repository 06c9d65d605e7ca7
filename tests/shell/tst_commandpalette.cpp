// The command palette driven from the keyboard and the mouse over a store
// signed in to vornelo-server: finding and opening tasks and projects,
// starting and stopping the timer, the window's commands, and closing.
#include "ShellTestSupport.h"
#include "shell/PaletteCommands.h"
#include "shell/PaletteListModel.h"
#include "shell/views/CommandPalette.h"
#include "shell/views/FinderOverlay.h"
#include "shell/views/SearchSheet.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Gives the labels in the order shown, so the comparisons check the ranking as well as the
// matches.
QStringList labels(const CommandPalette& palette)
{
    QStringList shown;
    for (const PaletteAction& row : palette.results().rows())
        shown.append(row.label());
    return shown;
}

// Asks the server and not the store, to prove that a change of the timer was really saved. An
// empty answer gives the start time of a default TaskItem, because value(0) does not fail on an
// empty list.
std::optional<QString> startedAt(const TestUser& me, const QString& taskId)
{
    const QList<TaskItem> rows =
        awaitTask(Supabase::shared().select<TaskItem>(u"tasks"_s, me.token, {{u"id"_s, u"eq."_s + taskId}}));
    return rows.value(0).started_at;
}

} // namespace

// The queries are chosen to fit the rows made in init(): Garden with "Prune hedges" and "Paint
// fence", Kitchen with "Paint wall". "paint w", for example, finds the wall but not the fence.
// Another row or a changed title can alter the expected counts and labels.
class CommandPaletteTest : public QObject
{
    Q_OBJECT

private slots:
    // One server serves all the tests. What belongs to a single test is made anew in init().
    void initTestCase() { StoreFixture::startServer(); }
    void init();
    void cleanup();

    void arrowsAndReturnOpenTheTask();
    void startAndStopTheTimer();
    void nothingFound();
    void highlightPastTheEnd();
    void mouse_data();
    void mouse();
    void commands_data();
    void commands();
    void searchTakesThePalettesPlace();
    void keyboardStaysInside();

private:
    // Opens a palette over the host and waits until its query field has the keyboard.
    CommandPalette* open(PaletteCommandSource commands = {});

    StoreFixture m_fx;
    Project m_garden;
    Project m_kitchen;
    TaskItem m_hedges;
    TaskItem m_wall;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host, so it is valid only from init() until cleanup().
    QLineEdit* m_behind = nullptr;
};

void CommandPaletteTest::init()
{
    m_fx.reset();
    m_garden = StoreFixture::insertProject(m_fx.me(), u"Garden"_s);
    m_kitchen = StoreFixture::insertProject(m_fx.me(), u"Kitchen"_s);
    m_hedges = StoreFixture::insertTask(m_fx.me(), m_garden.id, u"Prune hedges"_s);
    m_wall = StoreFixture::insertTask(m_fx.me(), m_kitchen.id, u"Paint wall"_s);
    StoreFixture::insertTask(m_fx.me(), m_garden.id, u"Paint fence"_s);
    // The rows above are inserted for the user through static helpers that are not given the
    // store, so it has to fetch them before a palette can find them.
    awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
    m_host = std::make_unique<QWidget>();
    m_host->resize(1000, 720);
    m_behind = new QLineEdit(m_host.get());
    m_behind->setAccessibleName(u"Behind"_s);
    m_host->show();
    m_host->activateWindow();
    // A widget gets the keyboard only in an active window. If this fails, Qt Test skips the test
    // function instead of running it with the focus in the wrong place.
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    // The starting point for the focus: a closing palette has to hand the keyboard back to this
    // field.
    m_behind->setFocus();
}

void CommandPaletteTest::cleanup()
{
    // Takes down a palette that is still open, such as the last one in startAndStopTheTimer(),
    // before init() resets the store it was given.
    m_host.reset();
}

CommandPalette* CommandPaletteTest::open(PaletteCommandSource commands)
{
    // Not owned by the caller: the palette deletes itself when it closes, so the tests hold it in
    // a QPointer and wait for null.
    auto* palette = new CommandPalette(m_fx.store(), m_fx.auth(), std::move(commands), m_host.get());
    palette->open();
    // QVERIFY returns without a value and so cannot be used in a function that returns a pointer.
    // A warning is printed instead, and the caller's own checks fail.
    if (!QTest::qWaitFor([palette] { return palette->queryField()->hasFocus(); }))
        qWarning("the palette's query field did not take the keyboard");
    return palette;
}

void CommandPaletteTest::arrowsAndReturnOpenTheTask()
{
    ViewState& view = m_fx.store().view();
    // Starts away from any project, so that the selection expected below has to come from the
    // palette.
    view.setSidebarSelection(ViewState::SidebarSelection::earnings());
    // As the main window does: another project closes the open task.
    connect(&view, &ViewState::selectedProjectIdChanged, this,
            [&view] { view.setSelectedTaskId(std::nullopt); });

    QPointer<CommandPalette> palette = open();
    QVERIFY(palette->queryField()->hasFocus());
    QCOMPARE(palette->results().highlightedRow(), 0);
    QTest::keyClicks(palette->queryField(), u"paint w"_s);
    // A task gives two rows, first the one that starts its timer, then the one that opens it.
    // Return on row 0 would start the timer, which is why Down comes first.
    QCOMPARE(labels(*palette), (QStringList{u"Start timer: Paint wall"_s, u"Paint wall"_s}));
    QTest::keyClick(palette->queryField(), Qt::Key_Down);
    QCOMPARE(palette->results().highlightedRow(), 1);
    QTest::keyClick(palette->queryField(), Qt::Key_Return);

    QCOMPARE(view.selectedProjectId(), m_kitchen.id);
    // Holds only if the palette sets the project before the task. The other way round, the handler
    // connected above would clear the task again.
    QCOMPARE(view.selectedTaskId(), m_wall.id);
    QCOMPARE(view.sidebarSelection(), ViewState::SidebarSelection::project(m_kitchen.id));
    QVERIFY(!m_fx.store().tasks().runningTask());
    QTRY_VERIFY(palette.isNull());
    QCOMPARE(FinderOverlay::over(m_host.get()), nullptr);
    // The keyboard goes back where it was.
    QTRY_VERIFY(m_behind->hasFocus());
}

void CommandPaletteTest::startAndStopTheTimer()
{
    AppStore& store = m_fx.store();
    // A function and not a finished list, so that each call builds the commands from the store as
    // it is then.
    const auto commands = [this] {
        return PaletteCommands::mainWindowCommands(m_fx.store(), m_fx.auth(), {});
    };
    QPointer<CommandPalette> palette = open(commands);
    QTest::keyClicks(palette->queryField(), u"prune"_s);
    QCOMPARE(labels(*palette), (QStringList{u"Start timer: Prune hedges"_s, u"Prune hedges"_s}));
    QTest::keyClick(palette->queryField(), Qt::Key_Return);
    QTRY_VERIFY(palette.isNull());
    // While no timer runs, value_or() supplies a task with another id, so the comparison can be
    // retried without reading an empty optional.
    QTRY_COMPARE(store.tasks().runningTask().value_or(TaskItem()).id, m_hedges.id);
    // Asked once, without retrying: when the store shows the timer as running, the server must
    // already have its start time.
    QVERIFY(startedAt(m_fx.me(), m_hedges.id).has_value());

    palette = open(commands);
    QTest::keyClicks(palette->queryField(), u"Stop"_s);
    QCOMPARE(labels(*palette), QStringList{u"Stop running timer"_s});
    QCOMPARE(palette->results().action(0).subtitle(), u"Active timer"_s);
    QTest::keyClick(palette->queryField(), Qt::Key_Return);
    QTRY_VERIFY(palette.isNull());
    QTRY_VERIFY(!store.tasks().runningTask());
    QCOMPARE(startedAt(m_fx.me(), m_hedges.id), std::nullopt);

    // Without a running timer there is nothing to stop; the rows follow the store.
    palette = open(commands);
    QTest::keyClicks(palette->queryField(), u"stop"_s);
    QCOMPARE(labels(*palette), QStringList());
    // Started through the store, behind the palette's back. The query is still "stop" and no key
    // is pressed, so the row expected next can only come from the palette refreshing itself.
    QVERIFY(awaitTask(store.tasks().startTimer(m_wall, m_fx.auth())));
    QCOMPARE(labels(*palette), QStringList{u"Stop running timer"_s});
}

void CommandPaletteTest::nothingFound()
{
    // Remembered and not assumed to be empty, since Escape has to leave whatever was selected.
    const std::optional<QString> shownProject = m_fx.store().view().selectedProjectId();
    QPointer<CommandPalette> palette = open();
    QTest::keyClicks(palette->queryField(), u"zzz"_s);
    QCOMPARE(palette->results().rowCount(), 0);
    QTest::keyClick(palette->queryField(), Qt::Key_Return);
    // The keys go to the list as well as to the query field, because either can have the keyboard.
    QTest::keyClick(palette->resultList(), Qt::Key_Down);
    // With no rows the highlight is -1, and Down must not move it onto a row that does not exist.
    QCOMPARE(palette->results().highlightedRow(), -1);
    QTest::keyClick(palette->resultList(), Qt::Key_Return);
    // Nothing should happen here, so there is no condition to wait for. Pending events are handled
    // once before checking that the palette is still there.
    QApplication::processEvents();
    QVERIFY(!palette.isNull());
    QVERIFY(FinderOverlay::over(m_host.get()));

    QTest::keyClick(palette->queryField(), Qt::Key_Escape);
    QTRY_VERIFY(palette.isNull());
    QCOMPARE(FinderOverlay::over(m_host.get()), nullptr);
    QCOMPARE(m_fx.store().view().selectedProjectId(), shownProject);
    QVERIFY(!m_fx.store().tasks().runningTask());
}

void CommandPaletteTest::highlightPastTheEnd()
{
    QStringList ran;
    const auto commands = [&ran] {
        QList<PaletteCommand> made;
        for (const QString& name : {u"One"_s, u"Two"_s, u"Three"_s, u"Four"_s})
            made.append(ShellTest::command(name.toLower(), name, &ran));
        return made;
    };
    // Garden is selected so that both outcomes show: it stays after the Return that does nothing
    // and gives way to Kitchen after the Enter that works.
    m_fx.store().view().setSelectedProjectId(m_garden.id);
    QPointer<CommandPalette> palette = open(commands);
    // Two projects and four commands. The three tasks are not listed while the query is empty.
    QCOMPARE(palette->results().rowCount(), 6);
    // From row 0, five presses reach row 5. The other two must stay there and not wrap round to
    // the top.
    for (int press = 0; press < 7; ++press)
        QTest::keyClick(palette->resultList(), Qt::Key_Down);
    QCOMPARE(palette->results().highlightedRow(), 5);
    QTest::keyClick(palette->resultList(), Qt::Key_Up);
    QTest::keyClick(palette->resultList(), Qt::Key_Down);

    // The highlight stays at 5 while the list shrinks to one row.
    QTest::keyClicks(palette->queryField(), u"KITCHEN"_s);
    // The project alone: case does not matter, and "Paint wall" is not found by the name of its
    // project.
    QCOMPARE(palette->results().rowCount(), 1);
    // Row 5 is gone, so Return on the list has nothing to run and must not close the palette
    // either.
    QTest::keyClick(palette->resultList(), Qt::Key_Return);
    QApplication::processEvents();
    QVERIFY(!palette.isNull());
    QCOMPARE(m_fx.store().view().selectedProjectId(), m_garden.id);
    // The same state, but with the key sent to the query field: there it opens the one row left.
    // This is the keypad's Enter, which has to work like Return.
    QTest::keyClick(palette->queryField(), Qt::Key_Enter);
    QTRY_VERIFY(palette.isNull());
    QCOMPARE(m_fx.store().view().selectedProjectId(), m_kitchen.id);
    QCOMPARE(m_fx.store().view().selectedTaskId(), std::nullopt);
    QVERIFY(ran.isEmpty());
}

void CommandPaletteTest::mouse_data()
{
    QTest::addColumn<bool>("onRow");
    QTest::newRow("a click on a row runs it") << true;
    QTest::newRow("a click on the dimmed layer closes") << false;
}

void CommandPaletteTest::mouse()
{
    QFETCH(bool, onRow);
    m_fx.store().view().setSelectedProjectId(m_kitchen.id);
    // A project and a task are both set, so the outcome shows in each: a click outside keeps the
    // two, while opening Garden changes the project and clears the task.
    m_fx.store().view().setSelectedTaskId(m_hedges.id);
    QPointer<CommandPalette> palette = open();
    QTest::keyClicks(palette->queryField(), u"garden"_s);
    if (onRow) {
        QListView* list = palette->resultList();
        // An item view gets its mouse events through the viewport, and visualRect() is in the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 0)).center());
    } else {
        // The point has to lie outside the panel. In a window of 1000 by 720, (20, 20) is close to
        // the corner.
        QTest::mouseClick(FinderOverlay::over(m_host.get()), Qt::LeftButton, {}, QPoint(20, 20));
    }
    QTRY_VERIFY(palette.isNull());
    QTRY_COMPARE(FinderOverlay::over(m_host.get()), nullptr);
    QCOMPARE(m_fx.store().view().selectedProjectId(), onRow ? m_garden.id : m_kitchen.id);
    QCOMPARE(m_fx.store().view().selectedTaskId(), onRow ? std::nullopt : std::optional(m_hedges.id));
}

void CommandPaletteTest::commands_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("signedIn");

    // Each query in this table must match exactly one row, as commands() checks before it presses
    // Return.
    QTest::newRow("floating widget") << u"floating"_s << QStringList{u"widget"_s} << true << true;
    QTest::newRow("invoice") << u"invoice"_s << QStringList{u"invoice"_s} << true << true;
    QTest::newRow("settings") << u"settings"_s << QStringList{u"settings"_s} << true << true;
    QTest::newRow("diagnostics") << u"diagnos"_s << QStringList{u"diagnostics"_s} << true << true;
    QTest::newRow("a disabled command stays listed and does not run")
        << u"sync"_s << QStringList() << false << true;
    // This command acts on the real session and calls none of the noting functions, so its effect
    // shows in the last column and the list stays empty.
    QTest::newRow("sign out") << u"sign out"_s << QStringList() << true << false;
}

void CommandPaletteTest::commands()
{
    QFETCH(QString, query);
    QFETCH(QStringList, ran);
    QFETCH(bool, closes);
    QFETCH(bool, signedIn);
    QStringList noted;
    const auto commands = [this, &noted] {
        // The name is copied into the inner function, which runs long after the argument has gone.
        // The list is taken by reference, so all openers write to the same one.
        const auto opener = [&noted](const QString& name) { return [&noted, name] { noted.append(name); }; };
        PaletteCommands::SheetOpeners sheets;
        sheets.standup = opener(u"standup"_s);
        sheets.weeklyRecap = opener(u"recap"_s);
        sheets.invoice = opener(u"invoice"_s);
        sheets.calendar = opener(u"calendar"_s);
        sheets.teams = opener(u"teams"_s);
        sheets.settings = opener(u"settings"_s);
        sheets.diagnostics = opener(u"diagnostics"_s);
        QList<PaletteCommand> made = PaletteCommands::mainWindowCommands(
            m_fx.store(), m_fx.auth(), [&noted] { noted.append(u"widget"_s); }, sheets);
        // The fifth argument disables the command: it must still be found, but Return on it may
        // neither run it nor close the palette.
        made.append(ShellTest::command(u"sync"_s, u"Sync now"_s, &noted, {}, false));
        return made;
    };
    QPointer<CommandPalette> palette = open(commands);
    // Without a running timer: the projects, then the window's commands and the one added to them.
    QCOMPARE(labels(*palette).mid(2),
             (QStringList{u"Daily standup."_s, u"Weekly recap."_s, u"Invoice draft."_s,
                          u"Import from Calendar."_s, u"Teams."_s, u"Settings."_s, u"Diagnostics."_s,
                          u"Show floating widget"_s, u"Sign out"_s, u"Sync now"_s}));
    QTest::keyClicks(palette->queryField(), query);
    QCOMPARE(palette->results().rowCount(), 1);
    QTest::keyClick(palette->queryField(), Qt::Key_Return);
    if (closes)
        QTRY_VERIFY(palette.isNull());
    // For the disabled command there is no closing to wait for, so pending events get one turn
    // before the palette is checked.
    QApplication::processEvents();
    QCOMPARE(palette.isNull(), closes);
    // Compares the whole list, so a second opener running by mistake would fail too.
    QCOMPARE(noted, ran);
    QTRY_COMPARE(m_fx.auth().isSignedIn(), signedIn);
}

void CommandPaletteTest::searchTakesThePalettesPlace()
{
    QPointer<CommandPalette> palette = open();
    FinderOverlay* overlay = FinderOverlay::over(m_host.get());
    QPointer<SearchSheet> search = new SearchSheet(m_fx.store(), m_host.get());
    search->open();
    QTRY_VERIFY(palette.isNull());
    // The overlay is kept and only its panel is exchanged, so the same pointer is expected while
    // the palette is deleted.
    QCOMPARE(FinderOverlay::over(m_host.get()), overlay);
    QCOMPARE(overlay->panel(), search.data());

    // The palette asked for meanwhile does not push the search sheet away.
    QPointer<CommandPalette> second = new CommandPalette(m_fx.store(), m_fx.auth(), {}, m_host.get());
    // The order matters: search replaces an open palette, but a palette does not replace an open
    // search. The refused one has to delete itself.
    second->open();
    QTRY_VERIFY(second.isNull());
    QCOMPARE(overlay->panel(), search.data());

    QTRY_VERIFY(search->queryField()->hasFocus());
    QTest::keyClick(search->queryField(), Qt::Key_Escape);
    QTRY_VERIFY(search.isNull());
    QCOMPARE(FinderOverlay::over(m_host.get()), nullptr);
}

void CommandPaletteTest::keyboardStaysInside()
{
    // The window's own single keys, as its task list has them.
    QStringList windowKeys;
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Escape),
                                    QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_Return)}) {
        // A window shortcut works wherever the focus is in that window, and the palette lies
        // inside the host. These keys would therefore fire unless the palette keeps them to
        // itself.
        auto* action = new QAction(m_host.get());
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [&windowKeys, key] { windowKeys.append(key.toString()); });
        m_host->addAction(action);
    }
    QPointer<CommandPalette> palette = open();
    QTest::keyClicks(palette->queryField(), u"paint w"_s);
    // The space in the query is the test: if the window's Space shortcut took it, the field would
    // read "paintw".
    QCOMPARE(palette->queryField()->text(), u"paint w"_s);
    QTest::keyClick(palette->queryField(), Qt::Key_Down);
    QCOMPARE(palette->results().highlightedRow(), 1);

    FinderOverlay* overlay = FinderOverlay::over(m_host.get());
    for (int press = 0; press < 4; ++press) {
        // The focus widget is read again for each press, as every Tab may move it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(overlay->isAncestorOf(QApplication::focusWidget()), "the keyboard left the palette");
    }
    // Sent to whichever widget the four Tabs ended on, so Escape has to close the palette from
    // there too, not just from the query field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(palette.isNull());
    QCOMPARE(windowKeys, QStringList());
    // Text in this field would mean that typed keys had reached the window behind the palette.
    QCOMPARE(m_behind->text(), QString());
    // The highlight was on the row that opens "Paint wall", but neither Space nor Escape may run
    // it.
    QCOMPARE(m_fx.store().view().selectedTaskId(), std::nullopt);
}

VORNELO_TEST_MAIN(CommandPaletteTest)
#include "tst_commandpalette.moc"
