// Writes whose answer does not come, against vornelo-server stalled (SIGSTOP)
// or ended (SIGKILL) while they wait: the store says it is still saving, not
// that they failed, sends them again until the server answers, and each lands
// once; logged time then counts in its task's total, and a timer stopped
// meanwhile ends at the press. A write's failure stays in the banner through
// the background refreshes that follow, until the same write succeeds.
#include "StoreFixture.h"
#include "records/IsoDate.h"
#include "store/CheckedInsert.h"
#include "store/StoreTexts.h"
#include "store/TimerStore.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// An operation's coroutine run to its end, its answer kept.
template <typename T>
QCoro::Task<void> unansweredKeptAnswer(QCoro::Task<T> operation, std::optional<T>& answer)
{
    answer = co_await std::move(operation);
}

// The writes whose failure and success the banner tells of.
enum class BannerWrite {
    addTask,
    logTime,
};

} // namespace

Q_DECLARE_METATYPE(BannerWrite)

class UnansweredWritesTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    Project m_project;
    // The operation that runs in the background, and its answer.
    std::optional<QCoro::Task<void>> m_running;
    std::optional<std::optional<TaskItem>> m_made;
    std::optional<bool> m_logged;

    AppStore& store() { return m_fx.store(); }

    QList<TaskItem> serverTasks()
    {
        const QueryItems query{{u"project_id"_s, u"eq."_s + m_project.id}};
        return awaitTask(Supabase::shared().select<TaskItem>(u"tasks"_s, m_fx.me().token, query));
    }
    QList<TimeEntry> serverEntries(const QString& taskId)
    {
        const QueryItems query{{u"task_id"_s, u"eq."_s + taskId}};
        return awaitTask(Supabase::shared().select<TimeEntry>(u"time_entries"_s, m_fx.me().token, query));
    }
    // A request that waits this long for data gives up: the server is taken for stalled.
    static void shortenTimeOuts()
    {
        const NetworkSession::Limits limits{1500ms, 3s, true};
        Supabase::shared().setSessionLimits(Supabase::SessionLimits{limits, limits});
    }
    // Shorter still, for requests sent while the server stays stalled: a
    // read fails at once, and a write's patience, five times the longest a
    // request may take, is spent after a few sends within seconds.
    static void giveUpSoon()
    {
        const NetworkSession::Limits limits{250ms, 500ms, true};
        Supabase::shared().setSessionLimits(Supabase::SessionLimits{limits, limits});
    }
    // Whether the stalled server is sent a further request: a write that
    // went unanswered is sent again.
    static bool sentAgain() { return StoreFixture::server().waitForFurtherRequest(20000); }

    // Starts a task that creates "Call the printer" with `id`; m_made gets its answer.
    void startCreate(const QString& id)
    {
        m_made.reset();
        TaskInsert insert;
        insert.id = id;
        insert.project_id = m_project.id;
        insert.title = u"Call the printer"_s;
        m_running = unansweredKeptAnswer(store().tasks().createTask(insert, m_fx.auth()), m_made);
    }

    // Does `write`, which fails when `fails`: a task added to a project or
    // time logged on a task that are gone on the server.
    void bannerWrite(BannerWrite write, bool fails)
    {
        if (write == BannerWrite::addTask) {
            Project project = m_project;
            if (fails) {
                project = StoreFixture::insertProject(m_fx.me(), u"Gone"_s);
                const QueryItems gone{{u"id"_s, u"eq."_s + project.id}};
                awaitTask(Supabase::shared().deleteFrom(u"projects"_s, m_fx.me().token, gone));
            }
            TaskInsert insert;
            insert.project_id = project.id;
            insert.title = u"Call the printer"_s;
            QCOMPARE(awaitTask(store().tasks().createTask(insert, m_fx.auth())).has_value(), !fails);
            return;
        }
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), m_project.id, u"Design"_s);
        if (fails) {
            const QueryItems gone{{u"id"_s, u"eq."_s + task.id}};
            awaitTask(Supabase::shared().deleteFrom(u"tasks"_s, m_fx.me().token, gone));
        }
        QCOMPARE(awaitTask(store().entries().logManualMinutes(task, 30, m_fx.auth())), !fails);
    }

private slots:
    void initTestCase() { StoreFixture::startServer(); }

    void init()
    {
        m_fx.reset();
        m_project = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        store().tasks().replaceAllTasks({{m_project.id, {}}});
        shortenTimeOuts();
    }

    void cleanup()
    {
        StoreFixture::server().signal(SIGCONT);
        if (m_running)
            QCoro::waitFor(std::move(*m_running));
        m_running.reset();
        store().sync().stopSync();
        m_made.reset();
        m_logged.reset();
        store().tasks().setTimerStore(nullptr);
        Supabase::shared().setSessionLimits(Supabase::SessionLimits::defaults());
    }

    // Stop pressed while the server stalls, or ends and starts again: the
    // run ends at the press, however long the answer takes. Meanwhile the
    // timer's clock stands at the press and the banner says it is still saving.
    void timerStopEndsAtThePress_data()
    {
        QTest::addColumn<bool>("ended");
        QTest::newRow("stalled") << false;
        QTest::newRow("ended and started again") << true;
    }

    void timerStopEndsAtThePress()
    {
        QFETCH(bool, ended);
        QDateTime begin = QDateTime::currentDateTimeUtc();
        begin.setTime(QTime(begin.time().hour(), begin.time().minute(), begin.time().second()));
        TestClock clock(begin);
        // Taken for stalled after 1.5 s as the other writes are, but patient
        // for longer: a stop sends several requests again after a stall.
        const NetworkSession::Limits limits{1500ms, 10s, true};
        Supabase::shared().setSessionLimits(Supabase::SessionLimits{limits, limits});
        TimerStore timer;
        store().tasks().setTimerStore(&timer);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), m_project.id, u"Design"_s);
        store().tasks().replaceAllTasks({{m_project.id, {task}}});
        const std::optional<TaskItem> running = awaitTask(store().tasks().startTimer(task, m_fx.auth()));
        QVERIFY(running);

        clock.advance(130);
        QVERIFY(StoreFixture::server().signal(SIGSTOP));
        m_running = unansweredKeptAnswer(store().tasks().stopTimer(*running, m_fx.auth()), m_made);
        QTRY_COMPARE_WITH_TIMEOUT(
            store().lastError(), std::optional(StoreTexts::stillSaving(StoreTexts::stopTimerWrite())), 10000);
        // The wait does not count.
        clock.advance(40);
        QVERIFY(timer.isStopping());
        QVERIFY(!timer.isTicking());
        QCOMPARE(timer.elapsedSeconds(), 130);
        if (ended) {
            QVERIFY(StoreFixture::server().signal(SIGKILL));
            QVERIFY2(StoreFixture::server().restart(), qPrintable(StoreFixture::server().errorString()));
        } else {
            QVERIFY(sentAgain());
            QVERIFY(!m_made);
            QVERIFY(StoreFixture::server().signal(SIGCONT));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_made.has_value(), 30000);
        QVERIFY2(m_made->has_value(), qPrintable(store().lastError().value_or(u"no message"_s)));
        const QList<TimeEntry> entries = serverEntries(task.id);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().duration_seconds, 130);
        QCOMPARE(isoDate(entries.first().ended_at), std::optional(begin.addSecs(130)));
        const TaskItem stored = awaitTask(TaskArea::fetchTask(task.id, m_fx.me().token)).value();
        QCOMPARE(stored.status, TaskStatus::notStarted);
        QCOMPARE(stored.time_spent_seconds, 130);
        QCOMPARE(store().lastError(), std::nullopt);
        QVERIFY(!store().tasks().runningTask());
        QVERIFY(!timer.activeTaskId());
        QVERIFY(!timer.isStopping());
    }

    // A task added while the server stalls, or ends and starts again, is
    // saved once when it answers; meanwhile the banner says it is still saving.
    void taskLandsOnce_data()
    {
        QTest::addColumn<bool>("ended");
        QTest::newRow("stalled") << false;
        QTest::newRow("ended and started again") << true;
    }

    void taskLandsOnce()
    {
        QFETCH(bool, ended);
        const QString stillSaving = StoreTexts::stillSaving(StoreTexts::createTaskWrite());
        QVERIFY(StoreFixture::server().signal(SIGSTOP));
        startCreate(CheckedInsert::newId());
        QTRY_COMPARE_WITH_TIMEOUT(store().lastError(), std::optional(stillSaving), 10000);
        QVERIFY(!m_made);
        if (ended) {
            QVERIFY(StoreFixture::server().signal(SIGKILL));
            QVERIFY2(StoreFixture::server().restart(), qPrintable(StoreFixture::server().errorString()));
        } else {
            QVERIFY(sentAgain());
            QCOMPARE(store().lastError(), std::optional(stillSaving));
            QVERIFY(!m_made);
            QVERIFY(StoreFixture::server().signal(SIGCONT));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_made.has_value(), 20000);
        QVERIFY(m_made->has_value());
        QCOMPARE(serverTasks().size(), 1);
        QCOMPARE(serverTasks().first().id, m_made->value().id);
        QCOMPARE(store().tasks().tasksByProject().value(m_project.id).size(), 1);
        QCOMPARE(store().lastError(), std::nullopt);
    }

    // No answer however long it is sent again: the banner says it is not
    // known whether the task was saved. It was; adding it again with the same
    // id finds it and makes no second task.
    void unansweredTaskAddedAgainOnce()
    {
        const QString id = CheckedInsert::newId();
        QVERIFY(StoreFixture::server().signal(SIGSTOP));
        giveUpSoon();
        startCreate(id);
        QTRY_VERIFY_WITH_TIMEOUT(m_made.has_value(), 60000);
        QVERIFY(!m_made->has_value());
        QCOMPARE(store().lastError(), std::optional(StoreTexts::unanswered(StoreTexts::createTaskWrite())));
        QVERIFY(store().tasks().tasksByProject().value(m_project.id).isEmpty());
        shortenTimeOuts();
        QVERIFY(StoreFixture::server().signal(SIGCONT));
        QTRY_COMPARE_WITH_TIMEOUT(serverTasks().size(), 1, 10000);

        startCreate(id);
        QTRY_VERIFY_WITH_TIMEOUT(m_made.has_value(), 20000);
        QVERIFY(m_made->has_value());
        QCOMPARE(m_made->value().id, id);
        QCOMPARE(serverTasks().size(), 1);
        QCOMPARE(store().tasks().tasksByProject().value(m_project.id).size(), 1);
    }

    // Time logged while the server stalls is stored once, and the task's
    // total counts it.
    void loggedTimeCountsOnce()
    {
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), m_project.id, u"Design"_s);
        store().tasks().replaceAllTasks({{m_project.id, {task}}});
        QVERIFY(StoreFixture::server().signal(SIGSTOP));
        m_running = unansweredKeptAnswer(store().entries().logManualMinutes(task, 30, m_fx.auth()), m_logged);
        QTRY_COMPARE_WITH_TIMEOUT(store().lastError(),
                                  std::optional(StoreTexts::stillSaving(StoreTexts::logTimeWrite())), 10000);
        QVERIFY(store().tasks().savingTaskIds().contains(task.id));
        QVERIFY(sentAgain());
        QVERIFY(!m_logged);
        QVERIFY(StoreFixture::server().signal(SIGCONT));
        QTRY_VERIFY_WITH_TIMEOUT(m_logged.has_value(), 20000);
        QVERIFY(*m_logged);
        const QList<TimeEntry> entries = serverEntries(task.id);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().duration_seconds, 1800);
        const TaskItem stored = awaitTask(TaskArea::fetchTask(task.id, m_fx.me().token)).value();
        QCOMPARE(stored.time_spent_seconds, 1800);
        QCOMPARE(store().tasks().tasksByProject().value(m_project.id).value(0).time_spent_seconds, 1800);
        QCOMPARE(store().entries().entriesByTask().value(task.id).size(), 1);
        QVERIFY(!store().tasks().savingTaskIds().contains(task.id));
        QCOMPARE(store().lastError(), std::nullopt);
    }

    // Time logged that got no answer at all: when the entry shows up through
    // live sync, the task's total counts it once.
    void unansweredTimeCountsWhenItArrives()
    {
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), m_project.id, u"Design"_s);
        awaitTask(store().sync().startSync(m_fx.auth()));
        QTRY_VERIFY_WITH_TIMEOUT(store().sync().realtimeConnected(), 10000);
        QVERIFY(StoreFixture::server().signal(SIGSTOP));
        giveUpSoon();
        m_running = unansweredKeptAnswer(store().entries().logManualMinutes(task, 30, m_fx.auth()), m_logged);
        QTRY_VERIFY_WITH_TIMEOUT(m_logged.has_value(), 60000);
        QVERIFY(!*m_logged);
        QCOMPARE(store().lastError(), std::optional(StoreTexts::unanswered(StoreTexts::logTimeWrite())));
        shortenTimeOuts();
        QVERIFY(StoreFixture::server().signal(SIGCONT));
        QTRY_COMPARE_WITH_TIMEOUT(serverEntries(task.id).size(), 1, 10000);
        const auto serverTotal = [&] {
            return awaitTask(TaskArea::fetchTask(task.id, m_fx.me().token)).value().time_spent_seconds;
        };
        QTRY_COMPARE_WITH_TIMEOUT(serverTotal(), 1800, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            store().tasks().tasksByProject().value(m_project.id).value(0).time_spent_seconds, 1800, 10000);
        // A reload that brings the entry again counts nothing more.
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QCOMPARE(serverEntries(task.id).size(), 1);
        QCOMPARE(serverTotal(), 1800);
    }

    // A write's failure stays in the banner through a refresh that fails
    // and one that succeeds after it.
    void writeFailureOutlivesRefreshes()
    {
        // The project is gone on the server while the store still shows it.
        const QueryItems query{{u"id"_s, u"eq."_s + m_project.id}};
        awaitTask(Supabase::shared().deleteFrom(u"projects"_s, m_fx.me().token, query));
        TaskInsert insert;
        insert.project_id = m_project.id;
        insert.title = u"Orphan"_s;
        QVERIFY(!awaitTask(store().tasks().createTask(insert, m_fx.auth())));
        const std::optional<QString> failure = store().lastError();
        QVERIFY(failure && failure->startsWith(StoreTexts::createTaskFailed()));

        QVERIFY(StoreFixture::server().signal(SIGSTOP));
        giveUpSoon();
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QCOMPARE(store().lastError(), failure);
        shortenTimeOuts();
        QVERIFY(StoreFixture::server().signal(SIGCONT));
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QCOMPARE(store().lastError(), failure);

        // A refresh's own failure is replaced by the next refresh's outcome.
        store().setLastError(std::nullopt);
        QVERIFY(StoreFixture::server().signal(SIGSTOP));
        giveUpSoon();
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QVERIFY(store().lastError() && store().lastError()->startsWith(StoreTexts::refreshFailed()));
        shortenTimeOuts();
        QVERIFY(StoreFixture::server().signal(SIGCONT));
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        QCOMPARE(store().lastError(), std::nullopt);
    }

    // A write's failure leaves the banner when the same write succeeds later;
    // the success of another write leaves it standing.
    void sameWriteClearsItsFailure_data()
    {
        QTest::addColumn<BannerWrite>("failed");
        QTest::addColumn<BannerWrite>("succeeded");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("task, then task") << BannerWrite::addTask << BannerWrite::addTask << true;
        QTest::newRow("time, then time") << BannerWrite::logTime << BannerWrite::logTime << true;
        QTest::newRow("task, then time") << BannerWrite::addTask << BannerWrite::logTime << false;
        QTest::newRow("time, then task") << BannerWrite::logTime << BannerWrite::addTask << false;
    }

    void sameWriteClearsItsFailure()
    {
        QFETCH(BannerWrite, failed);
        QFETCH(BannerWrite, succeeded);
        QFETCH(bool, cleared);
        bannerWrite(failed, true);
        if (QTest::currentTestFailed())
            return;
        const std::optional<QString> failure = store().lastError();
        const QString prefix =
            failed == BannerWrite::addTask ? StoreTexts::createTaskFailed() : StoreTexts::logTimeFailed();
        QVERIFY2(failure && failure->startsWith(prefix), qPrintable(failure.value_or(u"none"_s)));
        bannerWrite(succeeded, false);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(store().lastError(), cleared ? std::nullopt : failure);
    }
};

VORNELO_TEST_GUILESS_MAIN(UnansweredWritesTest)
#include "tst_unansweredwrites.moc"
