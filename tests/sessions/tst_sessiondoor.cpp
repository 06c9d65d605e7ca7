// The watcher's writes of a burst cut off or answered late, against
// vornelo-server through a relay that holds a request or its answer: a task
// deleted on another device meanwhile stays out of the store, and a program
// stopped between any two steps of a burst's logging leaves the next run to
// finish it, each burst logged once with all its time.
#include "SessionLogFixture.h"
#include "sessions/ClaudeWatcher.h"
#include "sessions/TrackingSettings.h"
#include "store/StoreFixture.h"
#include "support/HttpTestClient.h"
#include "support/RequestHold.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Both tests drive a real watcher and store against the server with the relay in between, wait
// until the relay reports exactly one held request, change the world at that moment, and then
// check what is left. What the relay holds is chosen by user id and path, so a hold has to be set
// after the setup requests and before the scan.
class SessionDoorTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    RequestHold m_hold;

private slots:
    // The server must be up before the relay, which needs its address, and the variable must name
    // the relay before a test sends its first request.
    void initTestCase()
    {
        StoreFixture::startServer();
        QVERIFY(m_hold.start(StoreFixture::server().url()));
        qputenv("SUPABASE_URL", m_hold.url().toString().toUtf8());
    }

    void init()
    {
        m_fx.reset();
        SessionLogFixture::forgetTracking();
    }

    void cleanup()
    {
        m_fx.store().sync().stopSync();
        // Runs after a failed check too, which leaves its test early, so a hold still in place
        // does not reach into the next test.
        m_hold.release(m_fx.me().id);
    }

    // With answerHeld false the request stops before the server sees it; with true the server has
    // already stored the row and only the answer is missing.
    void stopBetweenSteps_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("answerHeld");
        QTest::newRow("before the task is stored") << u"/rest/v1/tasks"_s << false;
        QTest::newRow("after the task, before its time") << u"/rest/v1/tasks"_s << true;
        QTest::newRow("after its time, before the task's total and the record")
            << u"/rest/v1/time_entries"_s << true;
    }

    // The program stops (the store and the watcher go, what was under way
    // never hears back) at a step of a burst's logging; the next start logs
    // what is missing, and nothing twice.
    void stopBetweenSteps()
    {
        QFETCH(QString, path);
        QFETCH(bool, answerHeld);
        const QDateTime start = SessionLogFixture::at(u"2026-12-10T09:00:00Z"_s);
        // Three hours after the first prompt, so the burst, whose last prompt came at 1010
        // seconds, is long over.
        const TestClock clock(start.addSecs(3 * 3600));
        QTemporaryDir home;
        const QString projects = home.filePath(u"projects"_s);
        // The gaps are 500 and 510 seconds, both under the default idle gap of 900, so the three
        // prompts make one burst of 1010 seconds, the figure checked below.
        SessionLogFixture::write(projects, u"-work-shop"_s, u"s-one"_s,
                                 SessionLogFixture::prompt(start, u"build the cart"_s) +
                                     SessionLogFixture::prompt(start.addSecs(500), u"and pay"_s) +
                                     SessionLogFixture::prompt(start.addSecs(1010), u"done"_s),
                                 start.addSecs(1010));
        const Project shop = StoreFixture::insertProject(m_fx.me(), u"Shop"_s);
        const QString lock = home.filePath(u"sessions.lock"_s);
        {
            // The block is the life of the stopped program: at its end the watcher goes first,
            // then the store it was attached to, with the request still held.
            std::unique_ptr<AppStore> store = m_fx.secondStore();
            awaitTask(store->sync().refreshAll(m_fx.auth()));
            auto watcher = std::make_unique<ClaudeWatcher>(projects, lock);
            watcher->attach(*store, m_fx.auth());
            watcher->mapPath(u"/work/shop"_s, shop.id);
            if (answerHeld)
                m_hold.holdAnswers(m_fx.me().id, path);
            else
                m_hold.hold(m_fx.me().id, path);
            // Not awaited, since the scan cannot finish while its request is held.
            watcher->scan(*store, m_fx.auth());
            QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);
            // The program stops here.
        }
        // Comes after the block, so neither the store nor the watcher is there to act on the
        // outcome, and before the runs below, which need the path open again.
        m_hold.refuse(m_fx.me().id);

        // The first run has to complete the missing steps; the second starts from a finished burst
        // and must find the same single task and entry, which shows that nothing is added again.
        for (int run = 0; run < 2; ++run) {
            std::unique_ptr<AppStore> store = m_fx.secondStore();
            awaitTask(store->sync().refreshAll(m_fx.auth()));
            ClaudeWatcher watcher(projects, lock);
            watcher.attach(*store, m_fx.auth());
            awaitTask(watcher.scan(*store, m_fx.auth()));
            // Asked of the server rather than the store, so a second task row would show up here.
            const QList<TaskItem> tasks = awaitTask(Supabase::shared().select<TaskItem>(
                u"tasks"_s, m_fx.me().token, {{u"select"_s, u"*"_s}, {u"project_id"_s, u"eq."_s + shop.id}}));
            QCOMPARE(tasks.size(), 1);
            QCOMPARE(tasks[0].title, u"[AI] build the cart"_s);
            QCOMPARE(tasks[0].time_spent_seconds, 1010);
            const QList<TimeEntry> entries = awaitTask(Supabase::shared().select<TimeEntry>(
                u"time_entries"_s, m_fx.me().token,
                {{u"select"_s, u"*"_s}, {u"task_id"_s, u"eq."_s + tasks[0].id}}));
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries[0].duration_seconds, 1010);
            // Finished as the watcher was attached, before the scan.
            QCOMPARE(watcher.lastResult()->loggedSessions, 0);
        }
    }

    void lateInsertAnswerLeavesATaskDeletedMeanwhileOut()
    {
        const QDateTime start = SessionLogFixture::at(u"2026-12-10T09:00:00Z"_s);
        const TestClock clock(start.addSecs(3 * 3600));
        QTemporaryDir home;
        const QString projects = home.filePath(u"projects"_s);
        SessionLogFixture::write(projects, u"-work-shop"_s, u"s-one"_s,
                                 SessionLogFixture::prompt(start, u"build the cart"_s) +
                                     SessionLogFixture::work(start.addSecs(300)),
                                 start.addSecs(300));
        const Project shop = StoreFixture::insertProject(m_fx.me(), u"Shop"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        // Live updates must be connected before the scan, as the deletion made on the other device
        // has to reach this store while the answer is still held.
        awaitTask(m_fx.store().sync().startSync(m_fx.auth()));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.store().sync().realtimeConnected(), 10000);
        ClaudeWatcher watcher(projects);
        watcher.attach(m_fx.store(), m_fx.auth());
        watcher.mapPath(u"/work/shop"_s, shop.id);

        m_hold.holdAnswers(m_fx.me().id, u"/rest/v1/tasks"_s);
        // Kept, so that the test can wait for the scan's end once the answer is let go.
        QCoro::Task<void> scanning = watcher.scan(m_fx.store(), m_fx.auth());
        QTRY_COMPARE_WITH_TIMEOUT(m_hold.heldFor(m_fx.me().id), 1, 10000);
        // The store shows the task although the insert's answer is still held; its id is needed
        // for the deletion.
        QTRY_VERIFY_WITH_TIMEOUT(m_fx.heldTaskId(u"[AI] build the cart"_s).has_value(), 10000);
        const QString taskId = *m_fx.heldTaskId(u"[AI] build the cart"_s);
        // Talks to the server directly, not through the relay, where a request on the tasks path
        // could be held as well.
        HttpTestClient device(StoreFixture::server());
        QCOMPARE(device.remove(u"tasks?id=eq."_s + taskId, m_fx.me()).status / 100, 2);
        // The task must have left the store before the answer is released; otherwise the last
        // check could not tell a task put back from one not yet removed.
        QTRY_VERIFY_WITH_TIMEOUT(!m_fx.heldTaskId(u"[AI] build the cart"_s), 10000);

        m_hold.release(m_fx.me().id);
        // Waiting for the whole scan makes sure the late answer has been handled before the store
        // is looked at again.
        QCoro::waitFor(std::move(scanning));
        QVERIFY(!m_fx.heldTaskId(u"[AI] build the cart"_s));
    }
};

VORNELO_TEST_GUILESS_MAIN(SessionDoorTest)
#include "tst_sessiondoor.moc"
