// What Ctrl+Alt+Space does to the timer, against vornelo-server: the action
// the main window gives the key, run as a press runs it and on its own.
#include "app/HotkeyTimerAction.h"
#include "platform/hotkey/GlobalHotkey.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One task to insert for a data row. The title also serves as the key in idsByTitle, so titles
// within a row must be distinct.
struct Task
{
    QString title;
    TaskStatus status = TaskStatus::notStarted;
};

} // namespace

class HotkeyActionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    // Qt Test runs this before each data row as well as each test function, so the projects and
    // timers of one row are not carried into the next.
    void init() { m_fx.reset(); }
    void toggleTimer_data();
    void toggleTimer();
    void pressesStartAndStop();

private:
    // Asks the server rather than the store's own list, so a change that exists only locally does
    // not count. A timer is running exactly when started_at has a value.
    bool runsOnServer(const QString& taskId)
    {
        return awaitTask(m_fx.store().tasks().fetchTask(taskId, m_fx.me().token))
            .value()
            .started_at.has_value();
    }

    StoreFixture m_fx;
};

void HotkeyActionTest::toggleTimer_data()
{
    QTest::addColumn<QList<Task>>("tasks");
    QTest::addColumn<ViewState::TaskFilter>("filter");
    QTest::addColumn<bool>("projectSelected");
    QTest::addColumn<bool>("runningElsewhere");
    QTest::addColumn<QString>("started");

    // Sorted by title this is Alpha, Bravo, Zulu. Alpha is completed and must be passed over,
    // which leaves Bravo; Zulu, though inserted first, would show that the insertion order was
    // used instead.
    const QList<Task> mixed{{u"Zulu"_s}, {u"Alpha"_s, TaskStatus::completed}, {u"Bravo"_s}};
    QTest::newRow("first open task in the shown order")
        << mixed << ViewState::TaskFilter::all << true << false << u"Bravo"_s;
    QTest::newRow("a timer elsewhere is stopped and nothing starts")
        << mixed << ViewState::TaskFilter::all << true << true << QString();
    // The filter leaves only Alpha, which is completed, so the open Zulu and Bravo must stay
    // stopped although they belong to the project.
    QTest::newRow("only completed tasks shown")
        << mixed << ViewState::TaskFilter::done << true << false << QString();
    QTest::newRow("empty project") << QList<Task>() << ViewState::TaskFilter::all << true << false
                                   << QString();
    QTest::newRow("no project selected")
        << mixed << ViewState::TaskFilter::all << false << false << QString();
}

void HotkeyActionTest::toggleTimer()
{
    QFETCH(QList<Task>, tasks);
    QFETCH(ViewState::TaskFilter, filter);
    QFETCH(bool, projectSelected);
    QFETCH(bool, runningElsewhere);
    QFETCH(QString, started);

    const Project project = StoreFixture::insertProject(m_fx.me(), u"Selected"_s);
    QHash<QString, QString> idsByTitle;
    for (const Task& task : tasks) {
        const QString status = toRaw(task.status);
        idsByTitle.insert(
            task.title,
            StoreFixture::insertTask(m_fx.me(), project.id, task.title, {{u"status"_s, status}}).id);
    }
    const Project other = StoreFixture::insertProject(m_fx.me(), u"Other"_s);
    // The running task sits in a project that is never selected, with a start 90 seconds in the
    // past, so the action has to look beyond the shown tasks to stop it.
    const QString elsewhere =
        runningElsewhere
            ? StoreFixture::insertTask(
                  m_fx.me(), other.id, u"Running"_s,
                  {{u"status"_s, u"in_progress"_s},
                   {u"started_at"_s, StoreFixture::isoText(QDateTime::currentDateTimeUtc().addSecs(-90))}})
                  .id
            : QString();

    AppStore& store = m_fx.store();
    // The rows were inserted through the fixture, so the store has to load them before the action
    // can choose among them.
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    store.view().setTaskFilter(filter);
    store.view().setTaskSort(ViewState::TaskSort::alpha);
    store.view().setSelectedProjectId(projectSelected ? std::optional<QString>(project.id) : std::nullopt);

    awaitTask(HotkeyTimerAction::toggleTimer(store, m_fx.auth()));

    QVERIFY2(!store.lastError(), qPrintable(store.lastError().value_or(QString())));
    if (runningElsewhere)
        QVERIFY(!runsOnServer(elsewhere));
    // Checks every task of the row, so starting a second one fails too. With an empty started no
    // title matches, and all of them must be stopped.
    for (auto task = idsByTitle.cbegin(); task != idsByTitle.cend(); ++task)
        QCOMPARE(runsOnServer(task.value()), task.key() == started);
    QCOMPARE(store.tasks().runningTask() ? store.tasks().runningTask()->title : QString(), started);
}

// The key's own road: a press queues the installed action, which starts the
// timer; the next press stops it.
void HotkeyActionTest::pressesStartAndStop()
{
    const Project project = StoreFixture::insertProject(m_fx.me(), u"Keys"_s);
    const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, u"Typing"_s);
    AppStore& store = m_fx.store();
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    store.view().setSelectedProjectId(project.id);

    GlobalHotkey hotkey;
    HotkeyTimerAction::install(hotkey, store, m_fx.auth());
    hotkey.pressed();
    // The press only queues the action, so the check has to keep the event loop turning until the
    // timer appears.
    QTRY_VERIFY(store.tasks().runningTask());
    QCOMPARE(store.tasks().runningTask()->id, task.id);
    // Waits until no save is pending; otherwise the server could be asked before it has the start,
    // and the second press could overlap the first save.
    QTRY_VERIFY(store.tasks().savingTaskIds().isEmpty());
    QVERIFY(runsOnServer(task.id));

    hotkey.pressed();
    QTRY_VERIFY(!store.tasks().runningTask());
    QTRY_VERIFY(store.tasks().savingTaskIds().isEmpty());
    QVERIFY(!runsOnServer(task.id));
    QVERIFY(!store.lastError());
}

VORNELO_TEST_MAIN(HotkeyActionTest)
#include "tst_hotkeyaction.moc"
