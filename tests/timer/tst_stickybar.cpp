// The sticky timer bar: present only while a task runs, following it, and
// its Stop, Stop and mark done and Open actions against vornelo-server, also
// while the server stalls (SIGSTOP).
#include "TimerTestSupport.h"
#include "store/StoreFixture.h"
#include "store/StoreTexts.h"
#include "support/TestMain.h"
#include "timer/views/StickyTimerBar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Searches for QAbstractButton, so the bar may use any kind of button. Hidden and disabled ones
// are found as well; nullptr means that no button has the name.
QAbstractButton* stickyBarButton(QWidget& bar, const QString& name)
{
    for (QAbstractButton* candidate : bar.findChildren<QAbstractButton*>()) {
        if (candidate->accessibleName() == name)
            return candidate;
    }
    return nullptr;
}

// Collects the text of every label in the bar, hidden ones included. Whether the user sees the bar
// is therefore checked separately with isVisible() or isHidden().
QStringList stickyBarShownTexts(QWidget& bar)
{
    QStringList texts;
    for (QLabel* label : bar.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

// The fixture's store with its timer, a main window with the bar, and a task
// of "Studio" on the server whose timer was started ten minutes ago.
struct BarOnServer
{
    // The order matters: the rows must be on the server before refreshAll can bring them into the
    // store, and the bar exists before the timer starts, so it has to follow the start rather than
    // find a timer already running.
    BarOnServer(StoreFixture& fx, const QString& title) : clock(QDateTime::currentDateTimeUtc().addSecs(-600))
    {
        const Project project = StoreFixture::insertProject(fx.me(), u"Studio"_s);
        task = StoreFixture::insertTask(fx.me(), project.id, title);
        fx.store().tasks().setTimerStore(&timer);
        awaitTask(fx.store().sync().refreshAll(fx.auth()));
        bar = new StickyTimerBar(fx.store(), fx.auth(), timer, &mainWindow);
        mainWindow.show();
        // Kept for the test to check: a QVERIFY in here would leave only the constructor, and the
        // test would run on.
        started = awaitTask(fx.store().tasks().startTimer(task, fx.auth())).has_value();
    }

    // Members are built in this order and destroyed in reverse: the clock is set before anything
    // else exists, and the timer outlives the main window that the bar was given.
    TestClock clock;
    TimerStore timer;
    QWidget mainWindow;
    TaskItem task;
    StickyTimerBar* bar = nullptr;
    bool started = false;
};

} // namespace

class StickyBarTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }
    // Runs after a failed test too. If a check fails while the server is stopped, SIGCONT wakes it
    // before the next reset needs it; a running process is not disturbed by the signal. The limits
    // belong to the shared Supabase object and would otherwise carry over into later tests.
    void cleanup()
    {
        StoreFixture::server().signal(SIGCONT);
        Supabase::shared().setSessionLimits(Supabase::SessionLimits::defaults());
    }

    void showsTheLatestRunningTask_data();
    void showsTheLatestRunningTask();
    void followsStartAndStop();
    void standsAtThePressWhileTheStopWaits();
    void stopAndMarkDoneCompletesTheTask();
    void openSelectsTheRunningTask();

private:
    StoreFixture m_fx;
};

// `stored` is the time already on the task and `running` the time since its timer started; the bar
// shows their sum. 3000 + 700 = 3700 s reads 1:01:40. Hours appear from exactly 3600 s on; below
// that only minutes and seconds are shown.
void StickyBarTest::showsTheLatestRunningTask_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<qint64>("running");
    QTest::addColumn<bool>("projectLoaded");
    QTest::addColumn<QString>("expected");
    QTest::newRow("over an hour") << qint64(3000) << qint64(700) << true << u"1:01:40"_s;
    QTest::newRow("under a minute") << qint64(0) << qint64(59) << true << u"0:59"_s;
    QTest::newRow("exactly an hour, project not loaded")
        << qint64(0) << qint64(3600) << false << u"1:00:00"_s;
}

void StickyBarTest::showsTheLatestRunningTask()
{
    QFETCH(qint64, stored);
    QFETCH(qint64, running);
    QFETCH(bool, projectLoaded);
    QFETCH(QString, expected);
    // Needs no running time of its own: the clock moves only when the test advances it, so the
    // expected text is exact to the second.
    ManualTime time;
    const std::unique_ptr<TimerStore> timer = time.makeTimer();
    AppStore store;
    store.tasks().setTimerStore(timer.get());
    QWidget mainWindow;
    auto* bar = new StickyTimerBar(store, m_fx.auth(), *timer, &mainWindow);
    mainWindow.show();
    // The main window is on screen by now, so it is the bar itself that hides while no task runs.
    QVERIFY(bar->isHidden());

    // Left empty, the tasks name a project that the store does not hold; the bar must still
    // appear, without a project name.
    QList<Project> projects;
    if (projectLoaded)
        projects.append(LocalRows::project(u"p1"_s, u"Garden"_s));
    // Two tasks run at once (a teammate's too): the bar shows the one started later.
    LocalRows::seed(store, projects,
                    {LocalRows::task(u"t0"_s, u"p1"_s, u"earlier"_s, time.clock.now().addSecs(-10)),
                     LocalRows::task(u"t1"_s, u"p1"_s, u"Prune hedges"_s, time.clock.now(), stored)});
    // The later task started at the clock's time before this step, so it has now run for exactly
    // `running` seconds.
    time.advance(running);

    QVERIFY(bar->isVisible());
    const QStringList texts = stickyBarShownTexts(*bar);
    QVERIFY(texts.contains(u"Prune hedges"_s));
    // Checks both ways: the name is there when the project is loaded and absent when it is not.
    QCOMPARE(texts.contains(u"Garden"_s), projectLoaded);
    QVERIFY(texts.contains(expected));
}

void StickyBarTest::followsStartAndStop()
{
    const TestUser& me = m_fx.me();
    const Project project = StoreFixture::insertProject(me, u"Studio"_s);
    const TaskItem task = StoreFixture::insertTask(me, project.id, u"sketch"_s);
    // Starting ten minutes back keeps the start and the stop 45 s later before the real time.
    TestClock clock(QDateTime::currentDateTimeUtc().addSecs(-600));
    AppStore& store = m_fx.store();
    TimerStore timer;
    store.tasks().setTimerStore(&timer);
    awaitTask(store.sync().refreshAll(m_fx.auth()));
    QWidget mainWindow;
    auto* bar = new StickyTimerBar(store, m_fx.auth(), timer, &mainWindow);
    mainWindow.show();
    QVERIFY(bar->isHidden());

    QVERIFY(awaitTask(store.tasks().startTimer(task, m_fx.auth())));
    QVERIFY(bar->isVisible());
    QVERIFY(stickyBarShownTexts(*bar).contains(u"sketch"_s));
    QVERIFY(stickyBarShownTexts(*bar).contains(u"Studio"_s));

    clock.advance(45);
    // Two quick presses write one entry.
    QTest::mouseClick(stickyBarButton(*bar, u"Stop"_s), Qt::LeftButton);
    // Sent at once, with no wait for the first stop to reach the server.
    QTest::mouseClick(stickyBarButton(*bar, u"Stop"_s), Qt::LeftButton);
    QTRY_VERIFY(bar->isHidden());
    // Asks the server rather than the store, so a second entry written there would be seen.
    const QList<TimeEntry> entries = awaitTask(Supabase::shared().select<TimeEntry>(
        u"time_entries"_s, me.token, {{u"task_id"_s, u"eq."_s + task.id}}));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().duration_seconds, 45);
}

// Stops the timer at 0:45 while the server is frozen, lets the clock run on, then wakes the
// server: the bar has to hold the time of the press, and the one entry written must carry it.
void StickyBarTest::standsAtThePressWhileTheStopWaits()
{
    const TestUser& me = m_fx.me();
    AppStore& store = m_fx.store();
    BarOnServer shown(m_fx, u"sketch"_s);
    QVERIFY(shown.started);
    StickyTimerBar* bar = shown.bar;
    const TaskItem& task = shown.task;
    shown.clock.advance(45);
    QTRY_VERIFY(stickyBarShownTexts(*bar).contains(u"0:45"_s));

    // A request that waits 1.5 s for data is taken for unanswered.
    const NetworkSession::Limits limits{std::chrono::milliseconds(1500), std::chrono::seconds(10), true};
    // Set only now, since the set-up above also talks to the server and should have the normal
    // limits.
    Supabase::shared().setSessionLimits(Supabase::SessionLimits{limits, limits});
    // A stopped process keeps its sockets open, so requests are left hanging instead of being
    // refused.
    QVERIFY(StoreFixture::server().signal(SIGSTOP));
    QTest::mouseClick(stickyBarButton(*bar, u"Stop"_s), Qt::LeftButton);
    // Shows that the write has been given up as unanswered once and is still pending, which is the
    // state the checks below are about.
    QTRY_COMPARE_WITH_TIMEOUT(store.lastError(),
                              std::optional(StoreTexts::stillSaving(StoreTexts::stopTimerWrite())), 10000);
    // A bar that went on counting would reach 1:15. The real wait after this gives it time to
    // redraw if it were going to.
    shown.clock.advance(30);
    QTest::qWait(1500);
    QVERIFY(bar->isVisible());
    QVERIFY(stickyBarShownTexts(*bar).contains(u"0:45"_s));
    // With the first stop still pending, neither button may begin another.
    QVERIFY(!stickyBarButton(*bar, u"Stop"_s)->isEnabled());
    QVERIFY(!stickyBarButton(*bar, u"Stop and mark done"_s)->isEnabled());

    QVERIFY(StoreFixture::server().signal(SIGCONT));
    // The pending stop goes through without another press; the long limit leaves room for it to be
    // tried again.
    QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), 20000);
    QCOMPARE(store.lastError(), std::nullopt);
    const QList<TimeEntry> entries = awaitTask(Supabase::shared().select<TimeEntry>(
        u"time_entries"_s, me.token, {{u"task_id"_s, u"eq."_s + task.id}}));
    // One entry of 45 s: trying again must not write a second one, and the 30 s that passed while
    // waiting are not counted.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().duration_seconds, 45);
}

void StickyBarTest::stopAndMarkDoneCompletesTheTask()
{
    const TestUser& me = m_fx.me();
    BarOnServer shown(m_fx, u"varnish"_s);
    QVERIFY(shown.started);
    StickyTimerBar* bar = shown.bar;
    const TaskItem& task = shown.task;
    shown.clock.advance(120);

    QTest::mouseClick(stickyBarButton(*bar, u"Stop and mark done"_s), Qt::LeftButton);
    // Read straight after the click, before any waiting, so the bar has to enter this state within
    // the click itself.
    QVERIFY(bar->isFinishing());
    QVERIFY(!stickyBarButton(*bar, u"Stop"_s)->isEnabled());
    QVERIFY(!stickyBarButton(*bar, u"Stop and mark done"_s)->isEnabled());
    // Opening the task writes nothing to the time entry, so it stays possible during the finish.
    QVERIFY(stickyBarButton(*bar, u"Open this task"_s)->isEnabled());
    QTRY_VERIFY(!bar->isFinishing());
    QVERIFY(bar->isHidden());
    // The bar is reused for the next task, so its buttons must work again even though it is hidden
    // now.
    QVERIFY(stickyBarButton(*bar, u"Stop"_s)->isEnabled());

    // Fetched afresh from the server, which shows that the status and the 120 s were both written
    // there.
    const TaskItem row = awaitTask(TaskArea::fetchTask(task.id, me.token)).value();
    QCOMPARE(row.status, TaskStatus::completed);
    QCOMPARE(row.time_spent_seconds, 120);
    const QList<TimeEntry> entries = awaitTask(Supabase::shared().select<TimeEntry>(
        u"time_entries"_s, me.token, {{u"task_id"_s, u"eq."_s + task.id}}));
    QCOMPARE(entries.size(), 1);
}

void StickyBarTest::openSelectsTheRunningTask()
{
    ManualTime time;
    const std::unique_ptr<TimerStore> timer = time.makeTimer();
    AppStore store;
    store.tasks().setTimerStore(timer.get());
    LocalRows::seed(store,
                    {LocalRows::project(u"p1"_s, u"Garden"_s), LocalRows::project(u"p2"_s, u"Other"_s)},
                    {LocalRows::task(u"t1"_s, u"p1"_s, u"Prune hedges"_s, time.clock.now()),
                     LocalRows::task(u"t2"_s, u"p2"_s, u"Something else"_s)});
    // The selection starts on the other project and task, so the checks below can pass only if the
    // click changed both.
    store.view().setSelectedProjectId(u"p2"_s);
    store.view().setSelectedTaskId(u"t2"_s);
    QWidget mainWindow;
    auto* bar = new StickyTimerBar(store, m_fx.auth(), *timer, &mainWindow);
    mainWindow.show();

    QTest::mouseClick(stickyBarButton(*bar, u"Open this task"_s), Qt::LeftButton);
    QCOMPARE(store.view().selectedProjectId(), u"p1"_s);
    QCOMPARE(store.view().selectedTaskId(), u"t1"_s);
    // Opening only changes the selection; the timer goes on running.
    QVERIFY(store.tasks().runningTask());
}

VORNELO_TEST_MAIN(StickyBarTest)
#include "tst_stickybar.moc"
