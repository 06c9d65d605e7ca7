// The timer's view model with a clock and a tick the test drives, the
// duration and money texts, and the bodies and filters of the timer writes.
// No server.
#include "backend/JsonBody.h"
#include "records/IsoDate.h"
#include "store/AppStore.h"
#include "store/TaskBodies.h"
#include "store/TaskQueries.h"
#include "store/TimerStore.h"
#include "store/Timestamps.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/Formats.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A clock the test sets and a tick it fires.
struct ManualTime
{
    // Starts at the same moment as most of the bound runs, 09:00 UTC, so the expected elapsed time
    // is simply the number of seconds advanced.
    TestClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC)};
    // The callback of the newest ticker. It stays set after that ticker is destroyed, so it can't
    // tell whether the timer still runs.
    std::function<void()> onTick;
    // Watches the ticker without owning it: a QPointer turns null by itself when the object is
    // destroyed.
    QPointer<QObject> handle;
    // Counts the tickers made, which tells a restarted run from one that went on.
    int starts = 0;

    // The store receives a factory that captures this object, so the ManualTime must outlive the
    // store. Declaring it before the store gives that order of destruction.
    std::unique_ptr<TimerStore> makeStore()
    {
        // Ticking is modelled as ownership: the timer counts as ticking for as long as the
        // returned object lives. A plain QObject is enough, since the test fires the callback
        // itself.
        return std::make_unique<TimerStore>([this](std::function<void()> tick) {
            onTick = std::move(tick);
            ++starts;
            auto made = std::make_unique<QObject>();
            handle = made.get();
            return made;
        });
    }

    bool ticking() const { return !handle.isNull(); }

    void advance(qint64 seconds)
    {
        // The clock moves first so that the tick sees the new time. However long the jump, it
        // fires one tick, and none when no ticker is alive.
        clock.advance(seconds);
        if (ticking())
            onTick();
    }
};

// Takes the start as raw optional text, so a row can pair a missing or unreadable start with a
// status that says in progress.
TaskItem runningTask(const QString& id, const std::optional<QString>& startedAt,
                     TaskStatus status = TaskStatus::inProgress)
{
    TaskItem t;
    t.id = id;
    t.project_id = u"p"_s;
    t.status = status;
    t.started_at = startedAt;
    return t;
}

// The results are mostly compared byte for byte, so key order counts: the expected texts have
// alphabetical keys and no spaces.
QByteArray encoded(const auto& body)
{
    return JsonBody::encode(body);
}

} // namespace

class TimerStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void freshStoreIsIdle()
    {
        ManualTime time;
        const auto timer = time.makeStore();
        QCOMPARE(timer->elapsedSeconds(), qint64(0));
        QCOMPARE(timer->elapsedString(0), u"0:00"_s);
        QVERIFY(!timer->activeTaskId());
        QVERIFY(!time.ticking());
    }

    void bindFollowsOnlyRunningRows_data()
    {
        QTest::addColumn<TaskItem>("task");
        QTest::addColumn<bool>("runs");

        QTest::newRow("running") << runningTask(u"t"_s, u"2026-12-13T09:00:00Z"_s) << true;
        QTest::newRow("offset start") << runningTask(u"t"_s, u"2026-12-13T09:00:00+00:00"_s) << true;
        QTest::newRow("no start") << runningTask(u"t"_s, std::nullopt) << false;
        // The status alone is not enough: a start that does not parse as a date counts as no run.
        QTest::newRow("unreadable start") << runningTask(u"t"_s, u"soon"_s) << false;
        QTest::newRow("completed with a start")
            << runningTask(u"t"_s, u"2026-12-13T09:00:00Z"_s, TaskStatus::completed) << false;
    }

    void bindFollowsOnlyRunningRows()
    {
        QFETCH(TaskItem, task);
        QFETCH(bool, runs);

        ManualTime time;
        const auto timer = time.makeStore();
        // An earlier run is bound first, so the rows that expect false show that bind() drops the
        // old id, start and ticker, not merely that it sets none.
        timer->bind(runningTask(u"before"_s, u"2026-12-13T08:00:00Z"_s));
        timer->bind(task);
        QCOMPARE(timer->activeTaskId().has_value(), runs);
        QCOMPARE(timer->startedAt().has_value(), runs);
        QCOMPARE(time.ticking(), runs);
        if (runs)
            QCOMPARE(*timer->activeTaskId(), u"t"_s);
    }

    void ticksDriveTheElapsedTime()
    {
        ManualTime time;
        const auto timer = time.makeStore();
        QSignalSpy ticks(timer.get(), &TimerStore::tickNowChanged);

        timer->bind(runningTask(u"t"_s, u"2026-12-13T09:00:00Z"_s));
        // Until the first tick the value reflects the tick before the start.
        QCOMPARE(timer->elapsedSeconds(), qint64(0));

        time.advance(65);
        QCOMPARE(ticks.count(), 1);
        QCOMPARE(timer->elapsedSeconds(), qint64(65));
        QCOMPARE(timer->elapsedString(0), u"1:05"_s);
        // The argument is added to the elapsed time: 3600 + 65 = 3665 s, which reads 1:01:05.
        QCOMPARE(timer->elapsedString(3600), u"1:01:05"_s);

        timer->bind(std::nullopt);
        QVERIFY(!time.ticking());
        QCOMPARE(timer->elapsedSeconds(), qint64(0));
    }

    void bindingAgain_data()
    {
        QTest::addColumn<TaskItem>("again");
        QTest::addColumn<bool>("restarts");

        // Every change of the task lists binds again, while the same run goes on.
        QTest::newRow("same run") << runningTask(u"t"_s, u"2026-12-13T09:00:00Z"_s) << false;
        // Z and +00:00 name the same instant, so a start that only changed its spelling must not
        // restart the ticker.
        QTest::newRow("same run, start written with an offset")
            << runningTask(u"t"_s, u"2026-12-13T09:00:00+00:00"_s) << false;
        QTest::newRow("same task, started again") << runningTask(u"t"_s, u"2026-12-13T09:05:00Z"_s) << true;
        QTest::newRow("another task") << runningTask(u"u"_s, u"2026-12-13T09:00:00Z"_s) << true;
    }

    void bindingAgain()
    {
        QFETCH(TaskItem, again);
        QFETCH(bool, restarts);

        ManualTime time;
        const auto timer = time.makeStore();
        QSignalSpy binds(timer.get(), &TimerStore::activeTaskIdChanged);
        timer->bind(runningTask(u"t"_s, u"2026-12-13T09:00:00Z"_s));
        // Follows the first ticker on its own, because time.handle moves on to the new one when
        // the run restarts.
        const QPointer<QObject> first = time.handle;
        time.advance(1);
        timer->bind(again);

        QCOMPARE(binds.count(), 2); // every bind tells, also of the same task
        QCOMPARE(time.starts, restarts ? 2 : 1);
        QCOMPARE(first.isNull(), restarts);
        QVERIFY(time.ticking());
        QCOMPARE(*timer->activeTaskId(), again.id);
        time.advance(1);
        // The clock now stands at 09:00:02. The same run gives 2 s, while a start at 09:05:00 lies
        // 298 s ahead, so the difference of -298 is raised to 0.
        QCOMPARE(timer->elapsedSeconds(),
                 std::max<qint64>(0, isoDate(again.started_at)->secsTo(time.clock.now())));
    }

    void startInTheFutureCountsAsZero()
    {
        ManualTime time;
        const auto timer = time.makeStore();
        timer->bind(runningTask(u"t"_s, u"2026-12-13T09:00:30Z"_s));
        // The clock reaches 09:00:10, 20 s before the start; the negative difference must show as
        // 0.
        time.advance(10);
        QCOMPARE(timer->elapsedSeconds(), qint64(0));
    }

    void tickAfterTheStoreIsGoneDoesNothing()
    {
        ManualTime time;
        auto timer = time.makeStore();
        timer->bind(runningTask(u"t"_s, u"2026-12-13T09:00:00Z"_s));
        // A copy of the callback, which outlives the store. Calling it after reset() must not
        // reach into the destroyed object.
        const std::function<void()> tick = time.onTick;
        timer.reset();
        QVERIFY(!time.ticking());
        tick(); // a tick already on its way
    }

    void elapsedString_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("59 s") << qint64(59) << u"0:59"_s;
        QTest::newRow("3599 s") << qint64(3599) << u"59:59"_s;
        QTest::newRow("an hour") << qint64(3600) << u"1:00:00"_s;
        QTest::newRow("ten hours") << qint64(36005) << u"10:00:05"_s;
    }

    void elapsedString()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        ManualTime time;
        // Nothing is bound, so the elapsed time is 0 and the text depends on the argument alone.
        QCOMPARE(time.makeStore()->elapsedString(seconds), expected);
    }

    void formatHM_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        // Seconds are cut off, not rounded: 59 s is still 0m and 3599 s is 59m.
        QTest::newRow("59 s") << qint64(59) << u"0m"_s;
        QTest::newRow("3599 s") << qint64(3599) << u"59m"_s;
        QTest::newRow("an hour") << qint64(3600) << u"1h 0m"_s;
        QTest::newRow("an hour and a half") << qint64(5400) << u"1h 30m"_s;
        // Hours are not folded into days: 90000 / 3600 = 25.
        QTest::newRow("over a day") << qint64(90000) << u"25h 0m"_s;
        QTest::newRow("negative") << qint64(-120) << u"-2m"_s;
    }

    void formatHM()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        // The leading :: is needed because the test method of the same name hides the free
        // function.
        QCOMPARE(::formatHM(seconds), expected);
    }

    void formatMoney()
    {
        const QString euros = ::formatMoney(1234.5, u"EUR"_s);
        // Either the sign or the code will do, and the separators are left open, so the check does
        // not hang on one way of writing the amount.
        QVERIFY2(euros.contains(u"€"_s) || euros.contains(u"EUR"_s), qPrintable(euros));
        QVERIFY2(euros != u"1234.50"_s, qPrintable(euros));
    }

    void timestampFilterValue_data()
    {
        QTest::addColumn<QString>("startedAt");
        QTest::addColumn<QString>("filter"); // empty: not.is.null
        QTest::newRow("Z") << u"2026-12-13T09:00:00Z"_s << u"eq.2026-12-13T09:00:00Z"_s;
        // The zero offset becomes Z while the fraction of a second is kept digit for digit; a
        // shortened fraction would no longer equal the stored start.
        QTest::newRow("+00:00") << u"2026-12-13T09:00:00.123456+00:00"_s
                                << u"eq.2026-12-13T09:00:00.123456Z"_s;
        QTest::newRow("+0000") << u"2026-12-13T09:00:00+0000"_s << u"eq.2026-12-13T09:00:00Z"_s;
        QTest::newRow("+00") << u"2026-12-13T09:00:00+00"_s << u"eq.2026-12-13T09:00:00Z"_s;
        QTest::newRow("negative offset")
            << u"2026-12-13T09:00:00-05:00"_s << u"eq.2026-12-13T09:00:00-05:00"_s;
        // A positive offset gives up the exact match and only asks that some start is set, so this
        // filter can't tell one run from a later one.
        QTest::newRow("positive offset") << u"2026-12-13T09:00:00+02:00"_s << u"not.is.null"_s;
    }

    void timestampFilterValue()
    {
        QFETCH(QString, startedAt);
        QFETCH(QString, filter);
        // Besides the id, the query demands the in-progress status and the start, so with an exact
        // start it matches no row once that run has been stopped or started anew.
        const QueryItems query = TaskQueries::claimQuery(u"t1"_s, startedAt);
        QCOMPARE(query,
                 (QueryItems{
                     {u"id"_s, u"eq.t1"_s}, {u"status"_s, u"eq.in_progress"_s}, {u"started_at"_s, filter}}));
    }

    void timerBodies()
    {
        QCOMPARE(encoded(StartTimerPatch{u"2026-12-13T09:00:00Z"_s}),
                 R"({"started_at":"2026-12-13T09:00:00Z","status":"in_progress"})"_ba);
        // The start is written as an explicit null, which clears the column; leaving the key out
        // would keep the old start beside the new status.
        QCOMPARE(encoded(StopTimerPatch{TaskStatus::notStarted, 125}),
                 R"({"started_at":null,"status":"not_started","time_spent_seconds":125})"_ba);
        // The start goes back exactly as given, with its offset spelling unchanged, together with
        // the earlier total.
        QCOMPARE(
            encoded(TimerRestorePatch{u"2026-12-13T09:00:00+00:00"_s, 60}),
            R"({"started_at":"2026-12-13T09:00:00+00:00","status":"in_progress","time_spent_seconds":60})"_ba);

        TimeEntryInsert entry{
            u"u"_s, u"t"_s, u"p"_s,      u"2026-12-13T09:00:00+00:00"_s, u"2026-12-13T09:01:00Z"_s,
            60,     u"u"_s, std::nullopt};
        // An absent email leaves the whole key out instead of sending null.
        QVERIFY(!encoded(entry).contains("logged_by_email"));
        entry.logged_by_email = u"me@example.com"_s;
        QVERIFY(encoded(entry).contains(R"("logged_by_email":"me@example.com")"));
        // The half second is dropped, not rounded up: 09:01:02.500 becomes 09:01:02Z.
        QCOMPARE(timestampText(QDateTime(QDate(2026, 12, 13), QTime(9, 1, 2, 500), Qt::UTC)),
                 u"2026-12-13T09:01:02Z"_s);
    }

    void taskBodiesLeaveOutAbsentValues()
    {
        TaskPatch titleOnly;
        titleOnly.title = u"New"_s;
        QCOMPARE(encoded(titleOnly), R"({"title":"New"})"_ba);
        QCOMPARE(encoded(TaskPatch{}), "{}"_ba);
        TaskPatch cleared;
        // nullptr is a value here: it sends null and clears the description, while an untouched
        // field such as title stays out of the body.
        cleared.description = nullptr;
        cleared.due_date = u"2026-12-24"_s;
        QCOMPARE(encoded(cleared), R"({"description":null,"due_date":"2026-12-24"})"_ba);

        TaskInsert insert;
        insert.user_id = u"u"_s;
        insert.project_id = u"p"_s;
        insert.title = u"Write"_s;
        insert.priority = TaskPriority::high;
        // Only the fields that were set are sent; the body carries no nulls for the rest.
        QCOMPARE(encoded(insert), R"({"priority":"high","project_id":"p","title":"Write","user_id":"u"})"_ba);

        TaskAttachments attachments;
        attachments.category = TaskCategory::admin;
        QCOMPARE(encoded(TaskAttachmentsPatch{attachments}), R"({"attachments":{"_category":"admin"}})"_ba);
        // An empty list differs from an unset one: it is written as [], where the unset list above
        // left no key at all.
        attachments.subtasks = QList<Subtask>{};
        QCOMPARE(encoded(TaskAttachmentsPatch{attachments}),
                 R"({"attachments":{"_category":"admin","_subtasks":[]}})"_ba);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// after it.
VORNELO_TEST_GUILESS_MAIN(TimerStoreTest)
#include "tst_timerstore.moc"
