// Two devices of one user race for the same timer against vornelo-server:
// both start it at once, then both stop it at once. The backend settles each
// race; exactly one time entry is written, no second is lost, and both stores
// end with the same row and entry through the realtime feed.
#include "StoreFixture.h"
#include "records/IsoDate.h"
#include "store/TimerStore.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Runs three rounds of a contested timer through two stores that share one sign-in, one task and
// one test clock. Each round launches both starts before awaiting either, does the same with the
// stops, then reads the entries and the task row back from the server as the reference. Only after
// that are the stores compared with the row, since their copies may lag behind it. The running
// total carries over from round to round, so a second lost or counted twice early on also fails
// the later rounds.
class TimerRaceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }
    void twoDevicesStartAndStopTogether();

private:
    StoreFixture m_fx;
};

void TimerRaceTest::twoDevicesStartAndStopTogether()
{
    const TestUser& me = m_fx.me();
    const Project project = StoreFixture::insertProject(me, u"Race"_s);
    const TaskItem task = StoreFixture::insertTask(me, project.id, u"contested"_s);

    QDateTime first = QDateTime::currentDateTimeUtc();
    // Drops the milliseconds, so the differences taken later are whole seconds.
    first.setTime(QTime(first.time().hour(), first.time().minute(), first.time().second()));
    TestClock clock(first);
    AppStore& here = m_fx.store();
    const std::unique_ptr<AppStore> there = m_fx.secondStore();
    TimerStore hereTimer;
    TimerStore thereTimer;
    here.tasks().setTimerStore(&hereTimer);
    there->tasks().setTimerStore(&thereTimer);
    for (AppStore* store : {&here, there.get()}) {
        awaitTask(store->sync().refreshAll(m_fx.auth()));
        awaitTask(store->sync().startSync(m_fx.auth()));
    }
    // The race waits for both feeds, because a change made before a store is connected might not
    // reach it that way.
    QTRY_VERIFY_WITH_TIMEOUT(here.sync().realtimeConnected() && there->sync().realtimeConnected(), 10000);

    qint64 expectedTotal = 0;
    for (int round = 1; round <= 3; ++round) {
        // The second device starts a second later: the start that wins decides the start time.
        QCoro::Task<std::optional<TaskItem>> startHere = here.tasks().startTimer(task, m_fx.auth());
        clock.advance(1);
        QCoro::Task<std::optional<TaskItem>> startThere = there->tasks().startTimer(task, m_fx.auth());
        clock.advance(-1);
        const std::optional<TaskItem> startedHere = awaitTask(std::move(startHere));
        const std::optional<TaskItem> startedThere = awaitTask(std::move(startThere));
        QVERIFY(startedHere && startedThere);
        QCOMPARE(startedHere->started_at, startedThere->started_at);
        const QDateTime start = isoDate(startedHere->started_at).value();

        clock.advance(100 * round);
        // Both running tasks are read before either stop is launched, so each device stops a run
        // it still believes is active.
        const TaskItem seenHere = here.tasks().runningTask().value();
        const TaskItem seenThere = there->tasks().runningTask().value();
        QCoro::Task<std::optional<TaskItem>> stopHere = here.tasks().stopTimer(seenHere, m_fx.auth());
        QCoro::Task<std::optional<TaskItem>> stopThere = there->tasks().stopTimer(seenThere, m_fx.auth());
        awaitTask(std::move(stopHere));
        awaitTask(std::move(stopThere));

        const QList<TimeEntry> entries = awaitTask(Supabase::shared().select<TimeEntry>(
            u"time_entries"_s, me.token,
            {{u"task_id"_s, u"eq."_s + task.id}, {u"order"_s, u"ended_at.asc"_s}}));
        // Two stops per round must still add a single entry; sorting by end time makes the last
        // one this round's.
        QCOMPARE(entries.size(), round);
        // Depends on who won the start: in round one, 100 seconds if the first device did, 99 if
        // the second did, as its start is a second later.
        const qint64 seconds = start.secsTo(clock.now());
        QCOMPARE(entries.last().duration_seconds, seconds);
        expectedTotal += seconds;
        const TaskItem row = awaitTask(here.tasks().fetchTask(task.id, me.token)).value();
        QCOMPARE(row.status, TaskStatus::notStarted);
        QVERIFY(!row.started_at);
        QCOMPARE(row.time_spent_seconds, expectedTotal);

        // Both devices converge on the backend's row and entries.
        for (AppStore* store : {&here, there.get()}) {
            // Evaluated afresh on each retry, so it reads the store's current row rather than a
            // copy taken once.
            const auto held = [&] {
                const TaskItem t = store->tasks().tasksByProject().value(project.id).value(0);
                return t.status == row.status && !t.started_at &&
                       t.time_spent_seconds == row.time_spent_seconds;
            };
            QTRY_VERIFY_WITH_TIMEOUT(held(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(store->entries().entriesByTask().value(task.id).size(), entries.size(),
                                      10000);
            QVERIFY(!store->tasks().runningTask());
            QVERIFY(!store->lastError());
        }
        QVERIFY(!hereTimer.activeTaskId() && !thereTimer.activeTaskId());
        // These idle seconds between runs belong to no entry and must not appear in the next
        // total.
        clock.advance(10);
    }
    here.sync().stopSync();
    there->sync().stopSync();
}

VORNELO_TEST_GUILESS_MAIN(TimerRaceTest)
#include "tst_timerrace.moc"
