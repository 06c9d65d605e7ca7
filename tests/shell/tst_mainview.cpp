// The signed-in main view against vornelo-server: the task list's keys with
// the focus on the list and in a text field, the error banner, the toolbar's
// appearance button and person menu, and what a change of project does; the
// names assistive tools read and a failed reload in Dutch; the sidebar while
// the session starts.
#include "ShellTestSupport.h"
#include "accounts/KeychainItems.h"
#include "composer/ComposerState.h"
#include "composer/views/ComposerView.h"
#include "composer/views/InvoiceWindow.h"
#include "earnings/views/EarningsDashboard.h"
#include "platform/keychain/Keychain.h"
#include "projects/views/NewProjectSheet.h"
#include "projects/views/ProjectHero.h"
#include "records/UserDefaults.h"
#include "shell/AppearanceSetting.h"
#include "shell/PaletteListModel.h"
#include "shell/SessionFlow.h"
#include "shell/views/CommandPalette.h"
#include "shell/views/ErrorBanner.h"
#include "shell/views/MainToolbar.h"
#include "shell/views/MainView.h"
#include "shell/views/MainWindowActions.h"
#include "shell/views/SearchSheet.h"
#include "shell/views/SidebarView.h"
#include "store/StoreFixture.h"
#include "store/TaskBodies.h"
#include "store/TimerStore.h"
#include "support/PopupMenus.h"
#include "support/RequestHold.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "tasks/views/DetailView.h"
#include "tasks/views/ProjectColumn.h"
#include "tasks/views/TaskListView.h"
#include "tasks/views/WelcomeScreen.h"
#include "text/Formats.h"
#include "ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Puts a MainView into a plain window over a signed-in session and checks three things: what the
// widgets show, what the store holds and, for writes, what the server keeps. init() seeds projects
// and tasks but shows nothing, so that a test can first change rows, settings or the language and
// then call showMainView(). Tests that must watch the start itself build session, window and view
// by hand. View and actions refer to the session and the store, so the window goes first at
// teardown. Rows name windows by class name as text, and changes that cross the network are polled
// for rather than read once.
enum class Focus { list, textField };
// What a row expects after its last key. typedIntoField also stands for the absence of the others:
// no timer, no opened task, no deletion.
enum class Effect { cursorOnFirst, timerStarted, taskOpened, taskDeleted, typedIntoField };
// Where an entry is chosen; "by assistive tool": the menu opened and the entry
// pressed through their accessibility actions, as a screen reader does.
enum class Place { personMenu, newMenu, personMenuByAssistiveTool, newMenuByAssistiveTool, toolbar, palette };

} // namespace

// QTest keeps column values in a QVariant, so addColumn and QFETCH need these enums known to the
// meta-type system. The macro has to stand at global scope, which is why it comes after the
// unnamed namespace that holds the enums.
Q_DECLARE_METATYPE(Focus)
Q_DECLARE_METATYPE(Effect)
Q_DECLARE_METATYPE(Place)

class MainViewTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(). The order matters: the hold needs the address of a
    // running server, and its own address can be handed on only after it has started.
    void initTestCase()
    {
        StoreFixture::startServer();
        QVERIFY(m_hold.start(StoreFixture::server().url()));
        // The client is pointed at the hold instead of at the server, so that
        // welcomeWaitsForTheFirstLoad() can keep back chosen requests.
        qputenv("SUPABASE_URL", m_hold.url().toString().toUtf8());
        // As the program does at its start.
        Accessibility::install();
    }
    void init();
    void cleanup();
    void taskKeys_data();
    void taskKeys();
    void oneTaskCursor_data();
    void oneTaskCursor();
    void errorBannerShowsAndCloses();
    void refusedWriteReadsAsWords();
    void appearanceButtonCycles();
    void personMenu_data();
    void personMenu();
    void failedSwitchShowsInTheBanner();
    void anotherProjectClosesTheTask();
    void activeWindowReloadsStaleData_data();
    void activeWindowReloadsStaleData();
    void commandKeysOpenTheirSheets_data();
    void commandKeysOpenTheirSheets();
    void personMenuOpensTheSummarySheets_data();
    void personMenuOpensTheSummarySheets();
    void everyEntryOpensItsWindow_data();
    void everyEntryOpensItsWindow();
    void newMenuOffersTheQuickAddHint();
    void invoiceRequestsOpenTheInvoiceWindow();
    void recentInvoicesOpenTheArchive();
    void invoiceWindowFollowsTheSession();
    void tooltipsNameTheKeysOfThisDesktop();
    void menuRefreshIsOfferedWhileAReloadRuns();
    void controlsAreNamedInDutch_data();
    void controlsAreNamedInDutch();
    void nothingReadsInEnglishInDutch();
    void openedMenusReadInDutch_data();
    void openedMenusReadInDutch();
    void failedReloadSaysSoInDutch();
    void sidebarLoadsWhileTheSessionStarts();
    void welcomeWaitsForTheFirstLoad();

private:
    // Shows the main view in a window of its own and waits until its session is loaded.
    void showMainView();
    void focusList();
    QStringList menuTexts(QMenu& menu);
    qsizetype shownWindows(const QString& className) const;
    QSet<QString> shownTexts() const;
    QStringList openedMenuTexts(const QString& opened, bool archived);

    // Started once and shared by the whole run, so a test that holds requests back has to release
    // them itself, on a failed check too.
    RequestHold m_hold;
    // Declared before the timer, the session and the window: members are destroyed in reverse
    // order, and those three work on this fixture's auth and store.
    StoreFixture m_fx;
    // Made anew in init(). The session is given a reference to it, so it may be replaced only
    // while no session exists, which cleanup() sees to.
    std::unique_ptr<TimerStore> m_timer;
    // Empty until a test builds it, in most tests through showMainView().
    std::unique_ptr<SessionFlow> m_session;
    // Stands in for the main window: the sheets and windows the actions open are looked for among
    // its children.
    std::unique_ptr<QWidget> m_window;
    // Belongs to the window, as m_view does. Both pointers are valid only between the building of
    // the window and cleanup().
    MainWindowActions* m_actions = nullptr;
    MainView* m_view = nullptr;
    // The project named "Keys", which holds both tasks. The other three projects are empty.
    Project m_project;
    // Alpha, then Bravo, in the order they were inserted. The list on screen has a sort order of
    // its own, so a test that cares about rows asks the store instead.
    QList<TaskItem> m_tasks;
};

// Runs before each test function and again before each data row, so no row sees what an earlier
// one wrote. It leaves the session unstarted and the window unbuilt.
void MainViewTest::init()
{
    // Accounts remembered by earlier tests would stand in the account menu.
    QCoro::waitFor(Keychain::remove(KeychainItems::accounts()));
    m_fx.reset();
    m_timer = std::make_unique<TimerStore>();
    // Four projects, so that the sidebar offers its filter field.
    m_project = StoreFixture::insertProject(m_fx.me(), u"Keys"_s);
    for (const QString& name : {u"Other one"_s, u"Other two"_s, u"Other three"_s})
        StoreFixture::insertProject(m_fx.me(), name);
    m_tasks = {StoreFixture::insertTask(m_fx.me(), m_project.id, u"Alpha"_s),
               StoreFixture::insertTask(m_fx.me(), m_project.id, u"Bravo"_s)};
}

// QtTest calls this after each test and data row. nothingReadsInEnglishInDutch() also calls it by
// hand, to take down its first window while keeping the data init() wrote.
void MainViewTest::cleanup()
{
    // The window goes before the session, because the view inside it was built on a reference to
    // that session.
    m_window.reset();
    m_session.reset();
    // The view was deleted with its window. Clearing the pointer turns a later use into a plain
    // null access instead of a read of freed memory.
    m_view = nullptr;
    m_actions = nullptr;
}

// Needs the data from init(), and any change a test wants in the first load must be made before
// the call. A failed check in here returns from this helper alone, so the test that called it
// carries on to its next line.
void MainViewTest::showMainView()
{
    m_session = std::make_unique<SessionFlow>(m_fx.auth(), m_fx.store(), *m_timer,
                                              [](const std::optional<QString>&) {});
    m_session->launch();
    m_window = std::make_unique<QWidget>();
    // Made before the view, which takes the actions by reference in its constructor.
    m_actions = new MainWindowActions(m_fx.store(), m_fx.auth(), m_window.get());
    m_view = new MainView(*m_session, *m_actions, m_window.get());
    // The spy is in place before the first wait below. Those waits run the event loop, so the
    // session can become ready while the window is still being activated, and that signal would
    // otherwise be missed.
    QSignalSpy ready(m_view, &MainView::sessionReady);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_window->resize(1280, 860);
    m_window->show();
    // Key presses and shortcuts need an active window, and so does the focus that focusList()
    // waits for.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The first load makes its requests over the network, so it gets 20 seconds instead of the 5
    // that QTRY_COMPARE allows by default.
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 20000);
    // A load can end and still have left an error. Stopping here keeps that error from surfacing
    // later as an unrelated mismatch.
    QVERIFY2(!m_fx.store().lastError(), qPrintable(m_fx.store().lastError().value_or(QString())));
}

// Puts the focus on the main view itself, not on the TaskListView inside it. oneTaskCursor()
// covers both, since the task keys have to work from either.
void MainViewTest::focusList()
{
    m_view->setFocus();
    // The cast gives both sides the same type, which QTRY_COMPARE requires.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_view));
}

// Reads the top level only, with a separator written as "--", so that a comparison covers the
// grouping as well as the order. A submenu appears as its title; openedMenuTexts() is the one that
// goes down into submenus.
QStringList MainViewTest::menuTexts(QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts.append(action->isSeparator() ? u"--"_s : action->text());
    return texts;
}

// Counts the visible widgets whose class name is exactly this text, so a subclass with a
// meta-object of its own does not count. Only descendants of m_window are searched: a window
// opened without that parent would give 0.
qsizetype MainViewTest::shownWindows(const QString& className) const
{
    qsizetype count = 0;
    for (QWidget* widget : m_window->findChildren<QWidget*>()) {
        if (widget->isVisible() && QString::fromLatin1(widget->metaObject()->className()) == className)
            ++count;
    }
    return count;
}

// The same four keys are tried with the focus on the list and in a text field. In the field all
// four rows expect the same outcome, since there no task key may act.
void MainViewTest::taskKeys_data()
{
    QTest::addColumn<Focus>("focus");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Effect>("effect");

    QTest::newRow("down on the list") << Focus::list << Qt::Key_Down << Effect::cursorOnFirst;
    QTest::newRow("space on the list") << Focus::list << Qt::Key_Space << Effect::timerStarted;
    QTest::newRow("return on the list") << Focus::list << Qt::Key_Return << Effect::taskOpened;
    QTest::newRow("backspace on the list") << Focus::list << Qt::Key_Backspace << Effect::taskDeleted;
    QTest::newRow("down in a text field") << Focus::textField << Qt::Key_Down << Effect::typedIntoField;
    QTest::newRow("space in a text field") << Focus::textField << Qt::Key_Space << Effect::typedIntoField;
    QTest::newRow("return in a text field") << Focus::textField << Qt::Key_Return << Effect::typedIntoField;
    QTest::newRow("backspace in a text field")
        << Focus::textField << Qt::Key_Backspace << Effect::typedIntoField;
}

// Puts the cursor on the first task where the key needs one, presses the key at whatever has the
// focus, and then checks the one effect the row names.
void MainViewTest::taskKeys()
{
    QFETCH(Focus, focus);
    QFETCH(Qt::Key, key);
    QFETCH(Effect, effect);

    showMainView();
    AppStore& store = m_fx.store();
    store.view().setSelectedProjectId(m_project.id);
    // Taken from the store's sorted list because the sort decides whether Alpha or Bravo stands on
    // top.
    const QString first = store.tasks().filteredSortedTasks(m_project.id).first().id;
    focusList();
    // Space, Return and Backspace act on the task under the cursor, so one Down places it there
    // first. The Down rows skip this step, because moving from no cursor to the first task is what
    // they test.
    if (key != Qt::Key_Down) {
        QTest::keyClick(m_view, Qt::Key_Down);
        QCOMPARE(m_view->keyboardFocusedTaskId(), std::optional(first));
    }

    // The sidebar's filter field serves as the text field. It is offered because init() made four
    // projects.
    QLineEdit* field = m_view->sidebar()->searchField();
    if (focus == Focus::textField) {
        QVERIFY(field->isVisible());
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QTest::keyClicks(field, u"ab"_s);
    }
    // Read after the preparation: no task in the row for Down, the first task in the others. The
    // text field rows compare against it to show that the cursor stayed put.
    const std::optional<QString> cursorBefore = m_view->keyboardFocusedTaskId();
    // Sent to the focused widget, not straight to the view. A key event that a widget ignores
    // travels on to its parents, and that is the way a key typed in the field could wrongly reach
    // the task keys.
    QTest::keyClick(QApplication::focusWidget(), key);

    // Asks the server anew on each call and has no value once the task is gone, so the store's own
    // copy cannot hide a write that never arrived.
    const auto onServer = [this, &first] { return awaitTask(TaskArea::fetchTask(first, m_fx.me().token)); };
    switch (effect) {
    case Effect::cursorOnFirst:
        QCOMPARE(m_view->keyboardFocusedTaskId(), std::optional(first));
        break;
    case Effect::timerStarted:
        // The store is polled first; once it names a running task, the start time on the server is
        // read to show that the start was saved too.
        QTRY_VERIFY_WITH_TIMEOUT(store.tasks().runningTask(), 10000);
        QCOMPARE(store.tasks().runningTask()->id, first);
        QVERIFY(onServer().value().started_at);
        break;
    case Effect::taskOpened:
        // Opening a task changes only the view state, so it is checked at once, without waiting.
        QCOMPARE(store.view().selectedTaskId(), std::optional(first));
        break;
    case Effect::taskDeleted:
        // Each round of the poll fetches the task again, until the server no longer has it.
        QTRY_VERIFY_WITH_TIMEOUT(!onServer(), 10000);
        break;
    case Effect::typedIntoField: {
        // The field held "ab" before the key: Space makes it "ab ", Backspace leaves "a", and Down
        // and Return leave "ab" as it was.
        const QString typed = key == Qt::Key_Space ? u"ab "_s : key == Qt::Key_Backspace ? u"a"_s : u"ab"_s;
        QCOMPARE(field->text(), typed);
        QCOMPARE(m_view->keyboardFocusedTaskId(), cursorBefore);
        QTest::qWait(300); // nothing marks a start or delete that never begins: room for one
        QVERIFY(!store.tasks().runningTask());
        QVERIFY(!store.view().selectedTaskId());
        // Covers the Backspace row above all: the letter went from the field, and the task is
        // still there.
        QVERIFY(onServer());
        break;
    }
    }
}

// "row" is the place in the sorted list where the cursor must stand just before the last key. With
// two tasks it is 0 or 1.
void MainViewTest::oneTaskCursor_data()
{
    QTest::addColumn<bool>("listFocused");
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<int>("row");

    // End goes to row 1, Down has no further row and stays there, and Backspace deletes row 1.
    QTest::newRow("end, down, backspace")
        << true << QList<Qt::Key>{Qt::Key_End, Qt::Key_Down, Qt::Key_Backspace} << Effect::taskDeleted << 1;
    // The cursor goes to row 0, then row 1, then Home takes it back to row 0, where Space starts
    // the timer.
    QTest::newRow("down, down, home, space")
        << true << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Home, Qt::Key_Space}
        << Effect::timerStarted << 0;
    // Home goes to row 0, Down to row 1, and Return opens that task.
    QTest::newRow("home, down, return")
        << true << QList<Qt::Key>{Qt::Key_Home, Qt::Key_Down, Qt::Key_Return} << Effect::taskOpened << 1;
    // The same cursor is driven from the main view: the first Down reaches row 0, the second row
    // 1, and Backspace deletes there.
    QTest::newRow("down, down, backspace from the view")
        << false << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Backspace} << Effect::taskDeleted << 1;
}

// Every key moves the one cursor the list shows, and the task keys act on its row.
void MainViewTest::oneTaskCursor()
{
    QFETCH(bool, listFocused);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(Effect, effect);
    QFETCH(int, row);

    showMainView();
    AppStore& store = m_fx.store();
    store.view().setSelectedProjectId(m_project.id);
    // Copied before any key is pressed, because a deletion shortens the store's list and would
    // shift the rows.
    const QList<TaskItem> shown = store.tasks().filteredSortedTasks(m_project.id);
    const QString target = shown.at(row).id;
    // With two tasks, 1 - row is the one not aimed at: row 1 gives 0, row 0 gives 1.
    const QString other = shown.at(1 - row).id;
    TaskListView* list = m_view->detailView()->projectColumn()->list();
    QTRY_VERIFY(list->isVisible());
    if (listFocused) {
        list->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
    } else {
        focusList();
    }
    for (const Qt::Key key : keys) {
        // Before the last key the list itself must show the cursor on the target, so the row
        // proves that the visible cursor and the one the key acts on are the same. The test
        // compares key values, so a row's last key must not occur earlier in that row.
        if (key == keys.last()) {
            QCOMPARE(list->cursorTaskId(), std::optional(target));
            QVERIFY(list->showsKeyboardCursor());
        }
        QTest::keyClick(QApplication::focusWidget(), key);
    }

    const auto onServer = [this](const QString& id) {
        return awaitTask(TaskArea::fetchTask(id, m_fx.me().token));
    };
    switch (effect) {
    case Effect::taskDeleted:
        QTRY_VERIFY_WITH_TIMEOUT(!onServer(target), 10000);
        // Shows that only the row under the cursor was deleted.
        QVERIFY(onServer(other));
        break;
    case Effect::timerStarted:
        QTRY_VERIFY_WITH_TIMEOUT(store.tasks().runningTask(), 10000);
        QCOMPARE(store.tasks().runningTask()->id, target);
        break;
    // Reached by the row that expects taskOpened.
    default:
        QCOMPARE(store.view().selectedTaskId(), std::optional(target));
        break;
    }
}

// The banner follows the store's last error directly, so no waiting is needed. Closing it also
// clears the error in the store.
void MainViewTest::errorBannerShowsAndCloses()
{
    showMainView();
    ErrorBanner* banner = m_view->errorBanner();
    QVERIFY(!banner->isVisible());
    m_fx.store().setLastError(u"Update project failed: the server said no"_s);
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->textLabel()->text(), u"Update project failed: the server said no"_s);
    // Server text can contain markup. With the plain text format the tags appear as typed and are
    // not rendered.
    m_fx.store().setLastError(u"Update project failed: <b>no</b>"_s);
    QCOMPARE(banner->textLabel()->textFormat(), Qt::PlainText);
    QTest::mouseClick(banner->closeButton(), Qt::LeftButton);
    QVERIFY(!m_fx.store().lastError());
    QVERIFY(!banner->isVisible());
}

// A refused write reads as the interface's words in the banner, not as the server's JSON.
void MainViewTest::refusedWriteReadsAsWords()
{
    // The project belongs to a second user made here, so the server's row-level security refuses
    // the insert with 403, although the request itself is well formed.
    showMainView();
    const Project theirs = StoreFixture::insertProject(StoreFixture::newUser(u"them"_s), u"Theirs"_s);
    TaskInsert insert;
    insert.project_id = theirs.id;
    insert.title = u"Not mine"_s;
    // A refused create gives back no task. The reason travels through the store's last error, from
    // which the banner takes its text.
    QCOMPARE(awaitTask(m_fx.store().tasks().createTask(insert, m_fx.auth())), std::nullopt);
    ErrorBanner* banner = m_view->errorBanner();
    QTRY_VERIFY(banner->isVisible());
    const QString shown = banner->textLabel()->text();
    // The leading words say which action failed. What follows must carry neither the status code
    // nor the policy's name nor any piece of JSON.
    QVERIFY2(shown.startsWith(u"Create task failed: "_s), qPrintable(shown));
    QVERIFY2(!shown.contains(u"HTTP 403"_s) && !shown.contains(u"row-level security"_s), qPrintable(shown));
    QVERIFY2(!shown.contains(u'{') && !shown.contains(u"\"message\""_s), qPrintable(shown));
}

// Starts from a stored value the program does not know, "sepia". It reads as System, and the first
// click stores "system" instead of moving on to "light".
void MainViewTest::appearanceButtonCycles()
{
    QSettings settings = UserDefaults::open();
    // The setting outlives the test, so the value found here is written back at the end; one that
    // was never set goes back as "system".
    const QVariant before = settings.value(QLatin1StringView(AppearanceSetting::key));
    AppearanceSetting::store(settings, u"sepia"_s);
    showMainView();
    QToolButton* button = m_view->toolbar()->appearanceButton();
    QCOMPARE(button->accessibleName(), u"Appearance: System"_s);
    QStringList stored;
    for (int click = 0; click < 4; ++click) {
        QTest::mouseClick(button, Qt::LeftButton);
        // The settings are opened again after each click, so the list holds what was stored and
        // not what the button shows.
        stored.append(AppearanceSetting::stored(UserDefaults::open()));
    }
    // Four clicks go from sepia to system, light, dark and back to system, which shows that the
    // cycle closes.
    QCOMPARE(stored, (QStringList{u"system"_s, u"light"_s, u"dark"_s, u"system"_s}));
    QCOMPARE(button->accessibleName(), u"Appearance: System"_s);
    MainWindowActions::setAppearance(before.isValid() ? before.toString() : u"system"_s);
}

// An empty rateLine means that the menu has no such line at all, not that it has an empty one.
void MainViewTest::personMenu_data()
{
    QTest::addColumn<QJsonValue>("rate");
    QTest::addColumn<QJsonValue>("currency");
    QTest::addColumn<QString>("rateLine");

    QTest::newRow("no default rate") << QJsonValue(QJsonValue::Null) << QJsonValue(u"USD"_s) << QString();
    // The amount is written by the same formatMoney the program has, so the row checks the wording
    // around it and the choice of currency, not the number format.
    QTest::newRow("rate and currency")
        << QJsonValue(62.5) << QJsonValue(u"USD"_s) << u"Default "_s + formatMoney(62.5, u"USD"_s) + u"/h"_s;
    // With a rate of 85 and no currency, the line must equal the one for 85 in EUR.
    QTest::newRow("rate without a currency is in euros")
        << QJsonValue(85) << QJsonValue(QJsonValue::Null)
        << u"Default "_s + formatMoney(85, u"EUR"_s) + u"/h"_s;
}

// Fills a menu through the actions without opening it, and compares the whole of it, separators
// included: an entry added, removed or moved in the menu has to be changed in the list here too.
void MainViewTest::personMenu()
{
    QFETCH(QJsonValue, rate);
    QFETCH(QJsonValue, currency);
    QFETCH(QString, rateLine);

    // Written before the main view is shown, so that the session's first load already reads this
    // profile.
    awaitTask(Supabase::shared().update<AnyRow>(
        u"profiles"_s, m_fx.me().token, {{u"id"_s, u"eq."_s + m_fx.me().id}},
        QJsonObject{{u"default_hourly_rate"_s, rate}, {u"currency"_s, currency}}));
    showMainView();
    QMenu menu;
    m_actions->fillOverflowMenu(&menu);
    QStringList expected{m_fx.me().email};
    // The rate line stands directly under the address, before the first separator.
    if (!rateLine.isEmpty())
        expected.append(rateLine);
    expected += QStringList{u"--"_s,
                            u"Record meeting."_s,
                            u"Daily standup."_s,
                            u"Weekly recap."_s,
                            u"AI project brief."_s,
                            u"Invoice draft."_s,
                            u"Import from Calendar."_s,
                            u"Teams."_s,
                            u"Team activity."_s,
                            u"Settings."_s,
                            u"Diagnostics."_s,
                            u"--"_s,
                            u"Refresh"_s,
                            u"Last refresh (time)"_s,
                            u"--"_s,
                            m_fx.me().email,
                            u"About"_s,
                            u"Sign out"_s};
    QStringList shown = menuTexts(menu);
    for (QString& text : shown) {
        // The time varies from run to run, so it is replaced. "Last refresh " is 13 characters
        // long, which puts the first digit of the time at index 13. A text with no digit there
        // stays as it is and fails the comparison.
        if (text.startsWith(u"Last refresh "_s) && text.size() > 13 && text.at(13).isDigit())
            text = u"Last refresh (time)"_s;
    }
    QCOMPARE(shown, expected);

    // Entries that open different things show different symbols: Diagnostics is not the
    // meeting recorder's microphone, Settings not the menu's own person.
    const auto drawn = [&menu](const QString& text) {
        // Compares symbols by their drawn pixels at 16 by 16. A missing entry gives a null image,
        // which would differ from any real one; the null check on Diagnostics below guards against
        // that.
        for (QAction* entry : menu.actions())
            if (entry->text() == text)
                return entry->icon().pixmap(16, 16).toImage();
        return QImage();
    };
    QVERIFY(!drawn(u"Diagnostics."_s).isNull());
    QVERIFY(drawn(u"Diagnostics."_s) != drawn(u"Record meeting."_s));
    QVERIFY(drawn(u"Settings."_s) != m_view->toolbar()->overflowButton()->icon().pixmap(16, 16).toImage());

    // The account submenu: the signed-in account, checked and not offered, then a new one.
    QMenu accounts;
    m_actions->fillAccountMenu(&accounts);
    QCOMPARE(menuTexts(accounts), (QStringList{m_fx.me().email, u"--"_s, u"Add another account…"_s}));
    QVERIFY(!accounts.actions().first()->isEnabled());
}

// A remembered account whose session the server ended: choosing it keeps
// the session shown, and the banner says why the switch did not happen.
void MainViewTest::failedSwitchShowsInTheBanner()
{
    // An account with a session token that the server does not hold, as if its session had been
    // ended there.
    const RememberedAccount ended{u"00000000-0000-0000-0000-00000000e4d0"_s, u"ended@example.com"_s,
                                  u"ended-by-the-server"_s};
    // init() emptied the remembered accounts, so the list is written here and the fixture reset
    // once more, for its auth to start with this account in it.
    QVERIFY(QCoro::waitFor(Keychain::set(KeychainItems::accounts(), RememberedAccount::encodeList({ended}))));
    m_fx.reset();
    showMainView();
    QTRY_VERIFY(m_fx.auth().accounts().contains(ended));
    // Read after the second reset, so that it names the user who is signed in now.
    const QString signedIn = m_fx.me().email;

    QMenu accounts;
    m_actions->fillAccountMenu(&accounts);
    QAction* entry = nullptr;
    for (QAction* action : accounts.actions()) {
        if (action->text() == ended.email)
            entry = action;
    }
    QVERIFY(entry);
    entry->trigger();
    ErrorBanner* banner = m_view->errorBanner();
    QTRY_VERIFY(banner->isVisible());
    QCOMPARE(
        banner->textLabel()->text(),
        u"Couldn't switch to ended@example.com. That account's session expired - sign in to it again."_s);
    // The failed switch must leave the earlier session whole: still signed in, as the same user,
    // with the main view still shown.
    QVERIFY(m_fx.auth().isSignedIn());
    QCOMPARE(m_fx.auth().email(), signedIn);
    QVERIFY(m_view->isVisible());
}

// An open task makes the sidebar compact. Selecting the same project again keeps both as they are;
// selecting a different one closes the task and widens the sidebar.
void MainViewTest::anotherProjectClosesTheTask()
{
    showMainView();
    AppStore& store = m_fx.store();
    store.view().setSelectedProjectId(m_project.id);
    store.view().setSelectedTaskId(m_tasks.first().id);
    QVERIFY(m_view->sidebar()->isCompact());
    store.view().setSelectedProjectId(m_project.id);
    QCOMPARE(store.view().selectedTaskId(), std::optional(m_tasks.first().id));

    // Picks a project other than "Keys" whatever the order of the list: the last one, or the first
    // when "Keys" itself is last. With four projects the two ends are never the same.
    const QString other = store.account().projects().constLast().id == m_project.id
                              ? store.account().projects().constFirst().id
                              : store.account().projects().constLast().id;
    store.view().setSelectedProjectId(other);
    QVERIFY(!store.view().selectedTaskId());
    QVERIFY(!m_view->sidebar()->isCompact());
}

// The limit is 30 seconds and counts as stale itself: at 29 nothing happens, at 30 the data is
// loaded again.
void MainViewTest::activeWindowReloadsStaleData_data()
{
    QTest::addColumn<int>("secondsSinceRefresh");
    QTest::addColumn<bool>("reloads");

    QTest::newRow("29 s") << 29 << false;
    QTest::newRow("30 s") << 30 << true;
    QTest::newRow("an hour") << 3600 << true;
}

void MainViewTest::activeWindowReloadsStaleData()
{
    QFETCH(int, secondsSinceRefresh);
    QFETCH(bool, reloads);

    // Has to exist before the first load, so that the time of that refresh is taken from this
    // clock. The comparison after showMainView() confirms it.
    TestClock clock(QDateTime::currentDateTimeUtc());
    showMainView();
    QCOMPARE(m_fx.store().sync().lastRefreshedAt(), std::optional(clock.now()));
    clock.advance(secondsSinceRefresh);
    // Attached after the first load has ended, so that only a reload caused by the activation is
    // counted.
    QSignalSpy loading(&m_fx.store().sync(), &SyncArea::isLoadingChanged);

    // The main window is active already, so a second window of the program supplies the activation
    // that is being tested.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    if (reloads) {
        QTRY_VERIFY(!loading.isEmpty());
        // Waits for the reload to end, so that cleanup() does not take the session down in the
        // middle of it.
        QTRY_VERIFY(!m_fx.store().sync().isLoading());
    } else {
        QTest::qWait(300); // nothing marks a reload that never starts: room for one
        QVERIFY(loading.isEmpty());
    }
}

// "opened" is the class name of the expected sheet, compared with the name in its meta-object.
void MainViewTest::commandKeysOpenTheirSheets_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("opened");

    QTest::newRow("Ctrl+K: command palette") << QKeySequence(Qt::CTRL | Qt::Key_K) << u"CommandPalette"_s;
    QTest::newRow("Ctrl+F: search") << QKeySequence(Qt::CTRL | Qt::Key_F) << u"SearchSheet"_s;
    QTest::newRow("Ctrl+N: new project") << QKeySequence(Qt::CTRL | Qt::Key_N) << u"NewProjectSheet"_s;
}

void MainViewTest::commandKeysOpenTheirSheets()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, opened);

    showMainView();
    // Looks for visible widgets only, since a sheet may exist without being shown.
    const auto shown = [this, opened] {
        for (QWidget* widget : m_window->findChildren<QWidget*>()) {
            if (widget->isVisible() && QString::fromLatin1(widget->metaObject()->className()) == opened)
                return true;
        }
        return false;
    };
    QVERIFY(!shown());
    // Sent to the window and not to a particular control, so the keys have to work as shortcuts of
    // the window as a whole.
    QTest::keySequence(m_window.get(), keys);
    QTRY_VERIFY(shown());

    // A second press brings the open one forward instead of a second sheet.
    if (opened == u"NewProjectSheet"_s) {
        QTest::keySequence(m_window.get(), keys);
        // Counts hidden sheets as well, so a second one that was made but not shown would be
        // noticed too.
        QCOMPARE(m_window->findChildren<NewProjectSheet*>().size(), 1);
    }
}

// Entries are found by their English text, and the expected window by its class name.
void MainViewTest::personMenuOpensTheSummarySheets_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("opened");
    QTest::newRow("stand-up") << u"Daily standup."_s << u"StandupView"_s;
    QTest::newRow("weekly recap") << u"Weekly recap."_s << u"WeeklyRecapView"_s;
    QTest::newRow("meeting recorder") << u"Record meeting."_s << u"MeetingRecorderView"_s;
}

// Triggers the entry twice. The second time the count of visible windows must stay at 1, which
// shows that the open one was used again.
void MainViewTest::personMenuOpensTheSummarySheets()
{
    QFETCH(QString, entry);
    QFETCH(QString, opened);
    showMainView();
    QMenu menu;
    m_actions->fillOverflowMenu(&menu);
    QAction* action = nullptr;
    for (QAction* each : menu.actions()) {
        if (each->text() == entry)
            action = each;
    }
    QVERIFY(action);
    const auto sheets = [this, opened] {
        qsizetype count = 0;
        for (QWidget* widget : m_window->findChildren<QWidget*>()) {
            if (widget->isVisible() && QString::fromLatin1(widget->metaObject()->className()) == opened)
                ++count;
        }
        return count;
    };
    action->trigger();
    QTRY_COMPARE(sheets(), 1);
    // A second request brings the open sheet forward.
    action->trigger();
    QCOMPARE(sheets(), 1);
}

// Covers each way to a window: the two toolbar menus by mouse and by accessibility action, the
// toolbar's own buttons, and the command palette.
void MainViewTest::everyEntryOpensItsWindow_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("opened");

    // This list comes from the shared shell test support, so an entry added there gets a row here
    // without a change to this function.
    for (const auto& [entry, opened] : ShellTest::personMenuWindows())
        QTest::addRow("person menu: %s", qPrintable(entry)) << Place::personMenu << entry << opened;
    QTest::newRow("New menu: by details")
        << Place::newMenu << u"New project (by details)."_s << u"NewProjectSheet"_s;
    QTest::newRow("New menu: by voice or prompt")
        << Place::newMenu << u"New by voice or prompt."_s << u"AddItemView"_s;
    QTest::newRow("assistive tool, person menu: invoice draft")
        << Place::personMenuByAssistiveTool << u"Invoice draft."_s << u"InvoiceWindow"_s;
    QTest::newRow("assistive tool, person menu: settings")
        << Place::personMenuByAssistiveTool << u"Settings."_s << u"SettingsView"_s;
    QTest::newRow("assistive tool, New menu: by details")
        << Place::newMenuByAssistiveTool << u"New project (by details)."_s << u"NewProjectSheet"_s;
    QTest::newRow("toolbar: command") << Place::toolbar << u"Command"_s << u"CommandPalette"_s;
    QTest::newRow("toolbar: search") << Place::toolbar << u"Search"_s << u"SearchSheet"_s;
    QTest::newRow("toolbar: record meeting")
        << Place::toolbar << u"Record meeting."_s << u"MeetingRecorderView"_s;
    // Each text is typed into the palette as the query and must leave exactly one result, so an
    // entry whose text also matches another command cannot be listed here.
    const QList<std::pair<QString, QString>> palette{{u"Daily standup."_s, u"StandupView"_s},
                                                     {u"Weekly recap."_s, u"WeeklyRecapView"_s},
                                                     {u"Invoice draft."_s, u"InvoiceWindow"_s},
                                                     {u"Import from Calendar."_s, u"CalendarImportView"_s},
                                                     {u"Teams."_s, u"TeamsView"_s},
                                                     {u"Settings."_s, u"SettingsView"_s},
                                                     {u"Diagnostics."_s, u"DiagnosticsView"_s}};
    for (const auto& [entry, opened] : palette)
        QTest::addRow("palette: %s", qPrintable(entry)) << Place::palette << entry << opened;
}

// Chooses the entry by the way the row names, then waits for one visible window of the expected
// class, having first made sure that none was open.
void MainViewTest::everyEntryOpensItsWindow()
{
    QFETCH(Place, place);
    QFETCH(QString, entry);
    QFETCH(QString, opened);

    showMainView();
    QCOMPARE(shownWindows(opened), 0);
    switch (place) {
    case Place::personMenu:
    case Place::newMenu: {
        QToolButton* button =
            place == Place::personMenu ? m_view->toolbar()->overflowButton() : m_view->toolbar()->newButton();
        // The click is handed over as a function, because an open menu keeps control until it
        // closes and the entry has to be chosen while it runs. The texts that were offered come
        // back, so a missing entry is reported next to the ones that were there.
        const QStringList offered =
            chooseInPopup([button] { QTest::mouseClick(button, Qt::LeftButton); }, entry);
        QVERIFY2(offered.contains(entry), qPrintable(offered.join(u" | "_s)));
        break;
    }
    case Place::personMenuByAssistiveTool:
    case Place::newMenuByAssistiveTool: {
        QToolButton* button = place == Place::personMenuByAssistiveTool ? m_view->toolbar()->overflowButton()
                                                                        : m_view->toolbar()->newButton();
        // This is the interface a screen reader uses: the button must offer a "show menu" action,
        // not just react to the mouse.
        QAccessibleActionInterface* opener = QAccessible::queryAccessibleInterface(button)->actionInterface();
        QVERIFY(opener);
        QVERIFY(opener->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        // The menu runs until it closes: its entry is pressed from inside it, as the tool does.
        bool pressed = false;
        // Fires from the event loop every 5 ms, also while the menu is open, and so finds the menu
        // soon after it appears.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&pressed, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The timer keeps firing before the menu is up and after the entry was pressed; in
            // both cases there is nothing to do.
            if (!menu || pressed)
                return;
            for (QAction* action : menu->actions()) {
                if (action->text() != entry)
                    continue;
                QAccessibleInterface* read = QAccessible::queryAccessibleInterface(action);
                QVERIFY(read && read->actionInterface());
                // The name read aloud must be the entry's own text.
                QCOMPARE(read->text(QAccessible::Name), entry);
                read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                pressed = true;
            }
        });
        poll.start(5);
        opener->doAction(QAccessibleActionInterface::showMenuAction());
        // The action returned before the menu opened.
        QVERIFY(!QApplication::activePopupWidget());
        // Runs the event loop: the menu opens now, the timer presses the entry, and the next wait
        // sees the menu close.
        QTRY_VERIFY(pressed);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        break;
    }
    case Place::toolbar: {
        // Toolbar buttons are found by the name assistive tools read, so a row also fails when a
        // button loses that name. Hidden ones are passed over.
        QToolButton* button = nullptr;
        for (QToolButton* each : m_view->toolbar()->findChildren<QToolButton*>()) {
            if (each->accessibleName() == entry && each->isVisible())
                button = each;
        }
        QVERIFY2(button, qPrintable(entry));
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    }
    case Place::palette: {
        QTest::mouseClick(m_view->toolbar()->commandButton(), Qt::LeftButton);
        CommandPalette* palette = nullptr;
        // The second pair of parentheses marks the assignment as intended: each round of the poll
        // looks again until the palette exists.
        QTRY_VERIFY((palette = m_window->findChild<CommandPalette*>()));
        QTest::keyClicks(palette->queryField(), entry);
        // With a single result left, Return can only run the entry that is meant.
        QCOMPARE(palette->results().rowCount(), 1);
        QTest::keyClick(palette->queryField(), Qt::Key_Return);
        break;
    }
    }
    QTRY_COMPARE(shownWindows(opened), 1);
    // Closes what the entry opened. Sheets that live inside the main window are no windows of
    // their own and go down with it in cleanup().
    for (QWidget* widget : m_window->findChildren<QWidget*>()) {
        if (widget->isWindow() && widget->isVisible() && widget != m_window.get())
            widget->close();
    }
}

// Two sources of a request, the sidebar's project signal and the store's billing area, must end up
// in one and the same invoice window.
void MainViewTest::invoiceRequestsOpenTheInvoiceWindow()
{
    showMainView();
    const auto windows = [this] {
        // The window is made as a direct child of the main window, so the search stays at that
        // level.
        return m_window->findChildren<InvoiceWindow*>(QString(), Qt::FindDirectChildrenOnly);
    };
    QVERIFY(windows().isEmpty());
    emit m_view->sidebar()->invoiceProjectRequested(m_project.id);
    QTRY_COMPARE(windows().size(), 1);
    InvoiceWindow* invoices = windows().first();
    QVERIFY(invoices->isVisible());
    QCOMPARE(invoices->composer()->state().fields().selectedProjectId, std::optional(m_project.id));
    // The context is a request waiting to be picked up. Once the composer has taken it over it
    // must be gone, or it would count as a new request later.
    QVERIFY(!m_fx.store().view().pendingInvoiceContext());

    // A request from the task board while the window is open starts a fresh composer in it.
    m_fx.store().billing().openInvoiceComposerForTaskIds({m_tasks[1].id});
    QCOMPARE(windows().size(), 1);
    // The set must be exactly Bravo's id: the selection of the earlier request for the whole
    // project is not carried along.
    QCOMPARE(invoices->composer()->state().fields().selectedTaskIds, QSet<QString>{m_tasks[1].id});
    invoices->close();
}

void MainViewTest::recentInvoicesOpenTheArchive()
{
    showMainView();
    const auto windows = [this] {
        return m_window->findChildren<InvoiceWindow*>(QString(), Qt::FindDirectChildrenOnly);
    };
    QPushButton* all = nullptr;
    // Searched within the earnings dashboard only, so that a button with the same text elsewhere
    // cannot be taken by mistake.
    for (QPushButton* button : m_view->findChild<EarningsDashboard*>()->findChildren<QPushButton*>()) {
        if (button->text() == u"Bekijk alle"_s)
            all = button;
    }
    QVERIFY(all);
    all->click();
    QTRY_COMPARE(windows().size(), 1);
    InvoiceWindow* invoices = windows().first();
    QVERIFY(invoices->isVisible());
    QCOMPARE(invoices->mode(), InvoiceWindow::Mode::archive);

    // The open window turns from its composer to the archive.
    invoices->setMode(InvoiceWindow::Mode::composer);
    // With the composer showing, the same button must not open a second window but turn this one
    // back to the archive.
    all->click();
    QCOMPARE(windows().size(), 1);
    QCOMPARE(invoices->mode(), InvoiceWindow::Mode::archive);
    invoices->close();
}

// An invoice window left open across a sign-out keeps nothing of the account
// that left, and shows the next account's template once its session started.
void MainViewTest::invoiceWindowFollowsTheSession()
{
    // Gives a user a default template. Its name is "House" for both users and only the company
    // differs, so the company is what tells the two accounts apart below.
    const auto addTemplate = [](const TestUser& owner, const QString& company) {
        StoreFixture::insertRow<AnyRow>(owner, u"invoice_templates"_s,
                                        QJsonObject{{u"name"_s, u"House"_s},
                                                    {u"is_default"_s, true},
                                                    {u"style"_s, QJsonObject{{u"company"_s, company}}}});
    };
    addTemplate(m_fx.me(), u"Studio Mine"_s);
    const TestUser other = StoreFixture::newUser(u"other"_s);
    addTemplate(other, u"Studio Other"_s);
    showMainView();
    m_actions->invoice()->trigger();
    InvoiceWindow* invoices = nullptr;
    QTRY_VERIFY((invoices = m_window->findChild<InvoiceWindow*>()));
    // The chip shows the company from the template's style, not the template's name.
    QTRY_COMPARE_WITH_TIMEOUT(invoices->templateChip()->text(), u"Studio Mine"_s, 20000);
    // Searches the texts of labels and also the accessible names, so that nothing of the first
    // account is left for a screen reader to read either.
    const auto namesMine = [&invoices] {
        for (const QWidget* widget : invoices->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<const QLabel*>(widget);
            if (widget->accessibleName().contains(u"Studio Mine"_s) ||
                (label && label->text().contains(u"Studio Mine"_s)))
                return true;
        }
        return false;
    };

    // Signing out comes first and is checked by itself: the first account's company must vanish
    // before anyone else signs in, not merely be replaced.
    awaitTask(m_fx.auth().signOut());
    QTRY_VERIFY(!namesMine());
    awaitTask(m_fx.auth().signIn(other.email, testPassword()));
    QTRY_COMPARE_WITH_TIMEOUT(invoices->templateChip()->text(), u"Studio Other"_s, 20000);
    // Asks whether the chip is shown within the invoice window, whatever the state of that window
    // itself.
    QVERIFY(invoices->templateChip()->isVisibleTo(invoices));
    QVERIFY(!namesMine());
}

// The quick task entry is offered only while a project is selected. It creates no task; it puts a
// hint into the store's last error, where the banner shows it.
void MainViewTest::newMenuOffersTheQuickAddHint()
{
    showMainView();
    m_fx.store().view().setSelectedProjectId(std::nullopt);
    QMenu menu;
    m_actions->fillNewMenu(&menu);
    QCOMPARE(menuTexts(menu), (QStringList{u"New project (by details)."_s, u"New by voice or prompt."_s}));

    m_fx.store().view().setSelectedProjectId(m_project.id);
    // Fills the same menu a second time. The comparison that follows also shows that the old
    // entries were replaced and not added to.
    m_actions->fillNewMenu(&menu);
    QCOMPARE(menuTexts(menu), (QStringList{u"New project (by details)."_s, u"New by voice or prompt."_s,
                                           u"Quick task in this project"_s}));
    menu.actions().constLast()->trigger();
    QCOMPARE(m_fx.store().lastError(), std::optional(u"Use the + Quick add bar above the tasks list."_s));

    // Puts the language back however the test ends, since it is shared by the whole program and
    // the other tests expect English.
    const auto inEnglishAfter = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
    Loc::shared().setLang(u"nl"_s);
    // Filled again after the switch, so that the hint is asked for through an entry made under the
    // Dutch interface.
    m_actions->fillNewMenu(&menu);
    menu.actions().constLast()->trigger();
    QCOMPARE(m_fx.store().lastError(),
             std::optional(u"Gebruik de balk + Snel toevoegen boven de takenlijst."_s));
}

// Needs no session and no main view: the tooltips are there as soon as the actions are made.
void MainViewTest::tooltipsNameTheKeysOfThisDesktop()
{
    // Declared before the actions, so that it outlives them.
    QWidget window;
    const MainWindowActions actions(m_fx.store(), m_fx.auth(), &window);
    QCOMPARE(actions.refresh()->toolTip(), u"Refresh (Ctrl+R)"_s);
    QCOMPARE(actions.commandPalette()->toolTip(), u"Command palette (Ctrl+K)"_s);
    QCOMPARE(actions.search()->toolTip(), u"Search projects + tasks (Ctrl+F)"_s);
}

// While a reload runs the toolbar's refresh button is off, and the entries
// of the live-sync and person menus still start one.
void MainViewTest::menuRefreshIsOfferedWhileAReloadRuns()
{
    showMainView();
    // Gives null for a text the menu does not have, which the recording below counts as not
    // offered.
    const auto entry = [](const QMenu& menu, const QString& text) -> QAction* {
        for (QAction* action : menu.actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    };
    QMenu personMenu;
    QMenu liveSyncMenu;
    QToolButton* button = m_view->toolbar()->refreshButton();
    QList<bool> offeredWhileLoading;
    // Limits the connection's life to this function. It is declared after the menus and the list
    // that the lambda uses, so it is destroyed, and the connection cut, before they are.
    const QObject watching;
    connect(&m_fx.store().sync(), &SyncArea::isLoadingChanged, &watching, [&] {
        // The signal comes at the start and at the end of a reload; only the start is of interest.
        if (!m_fx.store().sync().isLoading())
            return;
        // The menus are filled inside the signal, because the reload could be over by the time the
        // test itself runs again.
        m_actions->fillOverflowMenu(&personMenu);
        m_actions->fillLiveSyncMenu(&liveSyncMenu);
        QAction* personRefresh = entry(personMenu, u"Refresh"_s);
        QAction* refreshNow = entry(liveSyncMenu, u"Refresh now"_s);
        offeredWhileLoading = {button->isEnabled(), personRefresh && personRefresh->isEnabled(),
                               refreshNow && refreshNow->isEnabled()};
    });
    QSignalSpy loading(&m_fx.store().sync(), &SyncArea::isLoadingChanged);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!offeredWhileLoading.isEmpty());
    // In order: the toolbar's button is off, while the person menu's and the live-sync menu's
    // entries are on.
    QCOMPARE(offeredWhileLoading, (QList<bool>{false, true, true}));
    QTRY_VERIFY(!m_fx.store().sync().isLoading());
    QVERIFY(button->isEnabled());

    // The person menu's entry starts a reload of its own.
    loading.clear();
    // This is the entry made while the first reload ran. The spy was emptied just before, so a
    // signal now can only come from a new reload.
    entry(personMenu, u"Refresh"_s)->trigger();
    QTRY_VERIFY(!loading.isEmpty());
    QTRY_VERIFY(!m_fx.store().sync().isLoading());
}

// Gathers, as a set, what the visible widgets say on screen and to assistive tools. Blank texts
// are left out, so they cannot turn up as equal in two languages.
QSet<QString> MainViewTest::shownTexts() const
{
    QSet<QString> texts;
    const auto add = [&texts](const QString& text) {
        if (!text.trimmed().isEmpty())
            texts.insert(text);
    };
    for (const QWidget* widget : m_window->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        add(widget->accessibleName());
        add(widget->accessibleDescription());
        add(widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            add(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(button->text());
        else if (const auto* field = qobject_cast<const QLineEdit*>(widget))
            add(field->placeholderText());
        // Lists draw their rows from a model and have no widget for each, so the texts are read
        // from there. That includes rows scrolled out of sight; only the first column at the top
        // level is read.
        const auto* view = qobject_cast<const QAbstractItemView*>(widget);
        const QAbstractItemModel* model = view ? view->model() : nullptr;
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole),
                             int(Qt::AccessibleDescriptionRole)})
                add(index.data(role).toString());
        }
    }
    return texts;
}

// Nothing the main window shows over a project, or names and describes for
// assistive tools, stays in English in the Dutch interface: what reads the
// same in both is the user's own data, or a word of both languages.
void MainViewTest::nothingReadsInEnglishInDutch()
{
    const auto inEnglishAfter = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
    // Hands its result back through the parameter, because the QTRY macros leave with a plain
    // return and so cannot stand in a function that returns a value.
    const auto showOverTheProject = [this](QSet<QString>& shown) {
        showMainView();
        m_fx.store().view().setSelectedProjectId(m_project.id);
        // The texts are read only after the project's page and its header are up; before that the
        // welcome page would be read instead.
        QTRY_VERIFY(m_view->detailView()->currentPage() == m_view->detailView()->projectColumn());
        QTRY_VERIFY(m_window->findChild<ProjectHero*>() && m_window->findChild<ProjectHero*>()->isVisible());
        shown = shownTexts();
    };
    QSet<QString> english;
    showOverTheProject(english);
    // Takes the English window down but keeps the user, projects and tasks, so that both sets are
    // read over the same data and the language is the only difference.
    cleanup();
    Loc::shared().setLang(u"nl"_s);
    QSet<QString> dutch;
    showOverTheProject(dutch);
    // An empty set shares nothing with the other and would pass unnoticed. It also catches a wait
    // in the lambda that failed before anything was read.
    QVERIFY(!english.isEmpty() && !dutch.isEmpty());

    const QStringList data{m_project.name, u"Other one"_s, u"Other two"_s,  u"Other three"_s,
                           u"Alpha"_s,     u"Bravo"_s,     m_fx.me().email, u"Me"_s};
    // Dutch words too, and the version row's own Dutch.
    const QSet<QString> inBothLanguages{u"Project"_s, u"Team"_s, u"Bekijk alle updates"_s};
    // A word: two letters or more; "0m" and "€ 0.00/h" have none, nor has the program's name.
    static const QRegularExpression word(u"\\p{L}{2,}"_s);
    QStringList left;
    // The operator gives the intersection: the texts that read the same in both languages, and so
    // the ones that may have been left untranslated.
    for (const QString& text : english& dutch) {
        // A text counts as the user's own data when it contains one of these names anywhere, so
        // "Alpha" inside a longer description is excused as well.
        const bool userData = std::any_of(data.begin(), data.end(),
                                          [&text](const QString& item) { return text.contains(item); });
        if (QString(text).remove(u"Vornelo"_s).contains(word) && !userData && !inBothLanguages.contains(text))
            left.append(text);
    }
    // A set has no fixed order, so sorting keeps the failure message the same from run to run.
    left.sort();
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u" | "_s)));
}

// The entries of a menu the main window opens, its submenus' too, with the
// time of the last refresh written as "(time)"; the project's header shows.
QStringList MainViewTest::openedMenuTexts(const QString& opened, bool archived)
{
    QMenu menu;
    if (opened == u"live sync"_s) {
        m_actions->fillLiveSyncMenu(&menu);
    } else if (opened == u"new"_s) {
        m_actions->fillNewMenu(&menu);
    } else if (opened == u"person"_s) {
        m_actions->fillOverflowMenu(&menu);
    } else if (opened == u"sidebar project"_s) {
        // The menu is filled for a changed copy, so the archived case needs no write to the
        // server.
        Project shown = m_project;
        if (archived)
            shown.status = ProjectStatus::archived;
        m_view->sidebar()->fillProjectMenu(menu, shown);
    }
    // The project header keeps a menu of its own, which is read in place; the other cases fill the
    // local one.
    QMenu* hero = nullptr;
    if (opened == u"project header"_s)
        hero = m_window->findChild<ProjectHero*>()->moreMenu();
    // Matches both clock styles, for example "14:05:09" and "2:05:09 PM". Without it the time
    // would make equal texts look different.
    static const QRegularExpression time(u"\\d{1,2}:\\d{2}:\\d{2}( ?[AaPp]\\.? ?[Mm]\\.?)?"_s);
    QStringList texts;
    // A std::function, because the lambda calls itself for each submenu. The submenu's title is
    // added before its entries.
    const std::function<void(const QMenu&)> read = [&](const QMenu& from) {
        for (const QAction* action : from.actions()) {
            if (!action->text().isEmpty())
                texts.append(QString(action->text()).replace(time, u"(time)"_s));
            if (action->menu())
                read(*action->menu());
        }
    };
    read(hero ? *hero : menu);
    return texts;
}

// The "dutch" column lists entries that must be present, not the whole menu. Those it leaves out
// are still compared with their English texts by the test.
void MainViewTest::openedMenusReadInDutch_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("archived");
    QTest::addColumn<QStringList>("dutch");
    // The same 85 that the test writes into the profile, shown in euros.
    const QString rate = formatMoney(85, u"EUR"_s);
    QTest::newRow("live sync") << u"live sync"_s << false
                               << QStringList{u"Live synchronisatie"_s, u"Laatst vernieuwd: (time)"_s,
                                              u"Nu vernieuwen"_s};
    QTest::newRow("new") << u"new"_s << false
                         << QStringList{u"Nieuw project (met details)."_s, u"Nieuw via spraak of prompt."_s,
                                        u"Snelle taak in dit project"_s};
    QTest::newRow("person") << u"person"_s << false
                            << QStringList{u"Standaard %1/u"_s.arg(rate), u"Laatst vernieuwd (time)"_s,
                                           u"Instellingen."_s};
    QTest::newRow("project header") << u"project header"_s << false
                                    << QStringList{u"Project bewerken."_s,
                                                   u"Archiveren"_s,
                                                   u"Exporteren"_s,
                                                   u"CSV (tijdregistraties)."_s,
                                                   u"JSON (volledig project)."_s,
                                                   u"Aan team toewijzen"_s,
                                                   u"Persoonlijk"_s,
                                                   u"Project verwijderen"_s};
    // The archived project gets a row of its own because its menu offers taking it out of the
    // archive.
    QTest::newRow("sidebar project") << u"sidebar project"_s << false
                                     << QStringList{u"Bewerken."_s, u"Archiveren"_s,
                                                    u"Project verwijderen"_s};
    QTest::newRow("sidebar project, archived")
        << u"sidebar project"_s << true << QStringList{u"Uit archief halen"_s};
}

// The menus the main window opens read in Dutch in the Dutch interface: no
// entry reads as it does in English, except the user's own names and words
// of both languages.
void MainViewTest::openedMenusReadInDutch()
{
    QFETCH(QString, opened);
    QFETCH(bool, archived);
    QFETCH(QStringList, dutch);
    const auto inEnglishAfter = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
    // Written before the first load, so that the person menu has a rate line to translate.
    awaitTask(Supabase::shared().update<AnyRow>(u"profiles"_s, m_fx.me().token,
                                                {{u"id"_s, u"eq."_s + m_fx.me().id}},
                                                QJsonObject{{u"default_hourly_rate"_s, 85}}));
    // Gives the account a team, so that the menus that deal with teams have one to work with.
    const Team team = StoreFixture::insertTeam(m_fx.me(), u"Studio"_s);
    showMainView();
    // The menus take the teams and the time of the last refresh from the store, so both must have
    // arrived before the English texts are read.
    QTRY_VERIFY(!m_fx.store().account().teams().isEmpty());
    QTRY_VERIFY(m_fx.store().sync().lastRefreshedAt());
    m_fx.store().view().setSelectedProjectId(m_project.id);
    QTRY_VERIFY(m_window->findChild<ProjectHero*>() && m_window->findChild<ProjectHero*>()->isVisible());

    // Read from the same window just before the switch, so the two lists differ by language and
    // not by data.
    const QStringList english = openedMenuTexts(opened, archived);
    Loc::shared().setLang(u"nl"_s);
    const QStringList shown = openedMenuTexts(opened, archived);
    for (const QString& entry : dutch)
        QVERIFY2(shown.contains(entry), qPrintable(entry + u" in: "_s + shown.join(u" | "_s)));
    // Matched as a whole entry here, unlike in nothingReadsInEnglishInDutch(): a longer entry that
    // merely contains the address or the team's name still has to be translated.
    const QStringList data{m_fx.me().email, team.name, u"Vornelo"_s};
    // "Factureer dit project" is Dutch in every language.
    const QSet<QString> inBothLanguages{u"Teams."_s, u"Factureer dit project"_s};
    QStringList left;
    for (const QString& entry : shown) {
        // An entry is left over when it also stands in the English list and neither list of
        // exceptions names it.
        if (english.contains(entry) && !data.contains(entry) && !inBothLanguages.contains(entry))
            left.append(entry);
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u" | "_s)));
}

// "english" is the text that must not be found, and "key" looks up the Dutch text that must be.
void MainViewTest::controlsAreNamedInDutch_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("key");
    QTest::newRow("floating timer") << u"Show floating timer widget"_s << u"menu.showFloatingTimer"_s;
    QTest::newRow("person menu") << u"Account and more"_s << u"menu.accountAndMore"_s;
    QTest::newRow("appearance") << u"Appearance: System"_s << u"menu.appearance.system"_s;
    QTest::newRow("project details") << u"Show more"_s << u"menu.showMore"_s;
    QTest::newRow("update check") << u"Check for updates"_s << u"menu.checkForUpdates"_s;
    QTest::newRow("live sync") << u"Live sync"_s << u"menu.liveSync"_s;
}

// What assistive tools read of the window's controls is Dutch in the Dutch interface.
void MainViewTest::controlsAreNamedInDutch()
{
    QFETCH(QString, english);
    QFETCH(QString, key);
    const auto inEnglishAfter = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
    Loc::shared().setLang(u"nl"_s);
    QSettings settings = UserDefaults::open();
    const QVariant before = settings.value(QLatin1StringView(AppearanceSetting::key));
    // Declared after the language guard and so run before it: the appearance is put back first,
    // then the language.
    const auto appearance = qScopeGuard(
        [&before] { MainWindowActions::setAppearance(before.isValid() ? before.toString() : u"system"_s); });
    // The appearance button's name depends on the setting, and its row expects the one for System.
    MainWindowActions::setAppearance(u"system"_s);
    showMainView();
    // A selected project brings up the project's page, where the control for the project's details
    // is.
    m_fx.store().view().setSelectedProjectId(m_project.id);
    const auto names = [this] {
        QSet<QString> named;
        for (const QWidget* widget : m_window->findChildren<QWidget*>())
            named.insert(widget->accessibleName());
        return named;
    };
    const QString dutch = Loc::text(key, u"nl"_s);
    // If the key had no Dutch text of its own, the two checks that follow would contradict each
    // other. This one names the cause.
    QVERIFY(dutch != english);
    QTRY_VERIFY2(names().contains(dutch), qPrintable(dutch));
    // Hidden widgets are included in the search, so a control that is not on screen may not keep
    // its English name either.
    QVERIFY2(!names().contains(english), qPrintable(english));
}

// A reload that fails says so in the interface's language, before the reason.
void MainViewTest::failedReloadSaysSoInDutch()
{
    const auto inEnglishAfter = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
    Loc::shared().setLang(u"nl"_s);
    // The first load must succeed, so the unreadable task is written only afterwards and the error
    // comes from the reload alone.
    showMainView();
    // Another client wrote a task whose attachments this client cannot read.
    StoreFixture::insertRow<AnyRow>(m_fx.me(), u"tasks"_s,
                                    {{u"project_id"_s, m_project.id},
                                     {u"title"_s, u"broken"_s},
                                     {u"attachments"_s, QJsonObject{{u"_position"_s, u"x"_s}}}});
    QTest::mouseClick(m_view->toolbar()->refreshButton(), Qt::LeftButton);
    ErrorBanner* banner = m_view->errorBanner();
    QTRY_VERIFY(banner->isVisible());
    // Only the opening words are compared, since the reason after them depends on how the reading
    // failed.
    QVERIFY2(banner->textLabel()->text().startsWith(u"Vernieuwen mislukt: "_s),
             qPrintable(banner->textLabel()->text()));
}

// Until the session's first load has ended the empty sidebar says it is
// loading, also while the steps before the load itself wait for the backend.
void MainViewTest::sidebarLoadsWhileTheSessionStarts()
{
    // Built by hand and not with showMainView(), because the view has to exist before launch() for
    // its sidebar to be watched from the first moment.
    m_session = std::make_unique<SessionFlow>(m_fx.auth(), m_fx.store(), *m_timer,
                                              [](const std::optional<QString>&) {});
    m_window = std::make_unique<QWidget>();
    m_actions = new MainWindowActions(m_fx.store(), m_fx.auth(), m_window.get());
    m_view = new MainView(*m_session, *m_actions, m_window.get());
    SidebarView* sidebar = m_view->sidebar();
    QStringList shownWhileEmpty;
    const auto look = [&] {
        // Samples count only while the store has no projects; after that the sidebar has rows to
        // show instead of its empty text.
        if (m_fx.store().account().projects().isEmpty())
            shownWhileEmpty.append(sidebar->emptyStateText());
    };
    // Ends both connections when the test returns. The session and the store live on after that,
    // while the list that the lambda writes to does not.
    const QObject watching;
    connect(&m_fx.store().sync(), &SyncArea::isLoadingChanged, &watching, look);
    connect(m_session.get(), &SessionFlow::started, &watching, look);
    QSignalSpy ready(m_view, &MainView::sessionReady);
    m_session->launch();
    // One look straight after the launch, before the event loop has run, when no answer can have
    // been handled yet.
    look();
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(m_view);
    m_window->show();
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 20000);
    QVERIFY(!shownWhileEmpty.isEmpty());
    // Builds a list of the same length filled with the loading text: three samples must equal
    // three times that text, so a single different moment fails.
    QCOMPARE(shownWhileEmpty, QStringList(shownWhileEmpty.size(), Loc::text(u"side.loading"_s, u"en"_s)));
}

// A user with projects never sees the first-run welcome while the session's
// first load still reads them.
void MainViewTest::welcomeWaitsForTheFirstLoad()
{
    const QString me = m_fx.me().id;
    // Keeps back this user's requests for the projects, which stops the first load at the point
    // where the store still has none.
    m_hold.hold(me, u"/rest/v1/projects"_s);
    // Releases the requests when a check fails as well, so that they do not stay held for the
    // tests that follow.
    const auto released = qScopeGuard([this, me] { m_hold.release(me); });
    m_session = std::make_unique<SessionFlow>(m_fx.auth(), m_fx.store(), *m_timer,
                                              [](const std::optional<QString>&) {});
    m_window = std::make_unique<QWidget>();
    m_actions = new MainWindowActions(m_fx.store(), m_fx.auth(), m_window.get());
    m_view = new MainView(*m_session, *m_actions, m_window.get());
    QSignalSpy ready(m_view, &MainView::sessionReady);
    // Launched after the view was made, so that the welcome screen is there for the whole of the
    // load.
    m_session->launch();
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(m_view);
    m_window->resize(1280, 860);
    m_window->show();
    // Once a request is being held, the load is known to be under way and unable to finish, so the
    // checks below do not depend on timing.
    QTRY_VERIFY_WITH_TIMEOUT(m_hold.heldFor(me) > 0, 20000);
    WelcomeScreen* welcome = m_view->findChild<WelcomeScreen*>();
    QVERIFY(welcome && welcome->isVisible());
    // No projects in the store must not be taken for a user without projects: while the load runs
    // the screen says it is loading and shows no onboarding tiles.
    QVERIFY(!welcome->isFirstRun());
    QCOMPARE(welcome->titleText(), Loc::text(u"common.loading"_s, u"en"_s));
    for (const OnboardingTile* tile : welcome->tiles())
        QVERIFY(!tile->isVisible());

    m_hold.release(me);
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 20000);
    // After the load the same screen turns to the title for a user who has projects but has not
    // selected one.
    QVERIFY(!welcome->isFirstRun());
    QCOMPARE(welcome->titleText(), u"Pick a project to dive in"_s);
}

VORNELO_TEST_MAIN(MainViewTest)
#include "tst_mainview.moc"
