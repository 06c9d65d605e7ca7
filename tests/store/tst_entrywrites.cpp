/*
 * Runs the store's operations on time entries against a real server and compares three things: the
 * lists the store holds, the rows on the server and the task's total of seconds, which both sides
 * keep. Before each test init() resets the fixture, inserts a project and a task, and puts the
 * task into the store's list. Failures are provoked with malformed ids and must surface in
 * lastError. The last tests start two writes at once and check that neither the saving mark nor
 * the total loses one of them.
 */
#include "StoreFixture.h"
#include "records/IsoDate.h"
#include "store/Timestamps.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// An operation's coroutine whatever it answers; `running` counts down once it has ended.
template <typename T>
QCoro::Task<void> counted(QCoro::Task<T> operation, int& running)
{
    // The answer is dropped, so operations with different result types can be counted alike. The
    // count falls after the operation has ended, including the signals it sends on its way out;
    // taskStaysSavingUntilItsLastWriteEnds builds on that. The variable is held by reference and
    // must outlive the coroutine.
    co_await std::move(operation);
    --running;
}

qint64 totalOf(const QList<TimeEntry>& entries)
{
    qint64 total = 0;
    for (const TimeEntry& entry : entries)
        total += entry.duration_seconds;
    return total;
}

} // namespace

using namespace Qt::StringLiterals;

// Time entries edited, deleted and logged through the store against vornelo-server.
class EntryWritesTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    Project m_project;
    TaskItem m_task;

    AppStore& store() { return m_fx.store(); }

    // The task's row and entries as the server holds them now.
    TaskItem serverTask(const QString& id)
    {
        return awaitTask(store().tasks().fetchTask(id, m_fx.me().token)).value();
    }
    // Asks the server directly, past the store's own lists, so a list that is right only locally
    // doesn't pass. No order is requested, so tests with several entries should compare counts or
    // sums and not positions.
    QList<TimeEntry> serverEntries(const QString& taskId)
    {
        return awaitTask(Supabase::shared().select<TimeEntry>(
            u"time_entries"_s, m_fx.me().token, {{u"select"_s, u"*"_s}, {u"task_id"_s, u"eq."_s + taskId}}));
    }
    // The task as the store's lists hold it.
    std::optional<TaskItem> localTask(const QString& id)
    {
        // Searches the lists under m_project alone. Callers use the result without checking it,
        // which is fine for m_task because init() puts it there.
        for (const TaskItem& task : store().tasks().tasksByProject().value(m_project.id)) {
            if (task.id == id)
                return task;
        }
        return std::nullopt;
    }

    static QDateTime now() { return QDateTime::currentDateTimeUtc(); }

private slots:
    void initTestCase() { StoreFixture::startServer(); }

    void init()
    {
        m_fx.reset();
        m_project = StoreFixture::insertProject(m_fx.me(), u"Website"_s);
        m_task = StoreFixture::insertTask(m_fx.me(), m_project.id, u"Design"_s);
        // The store is given the task by hand and not by a refresh. Without it localTask() would
        // find nothing to compare with the server's total.
        store().tasks().replaceAllTasks({{m_project.id, {m_task}}});
    }

    void fetchLoadsNewestEndFirst()
    {
        // The older entry is inserted first, so an answer in order of insertion would fail the
        // comparison.
        const TimeEntry older = StoreFixture::insertEntry(m_fx.me(), m_task, now().addDays(-2), 600);
        const TimeEntry newer = StoreFixture::insertEntry(m_fx.me(), m_task, now().addSecs(-60), 60);
        const TaskItem empty = StoreFixture::insertTask(m_fx.me(), m_project.id, u"Empty"_s);

        awaitTask(store().entries().fetchEntries(m_task.id, m_fx.auth()));
        awaitTask(store().entries().fetchEntries(empty.id, m_fx.auth()));

        QCOMPARE(store().entries().entriesByTask().value(m_task.id), (QList<TimeEntry>{newer, older}));
        // value() gives an empty list for an absent key too, so contains() is what shows that a
        // task without entries is remembered as loaded.
        QVERIFY(store().entries().entriesByTask().contains(empty.id));
        QVERIFY(store().entries().entriesByTask().value(empty.id).isEmpty());
        QVERIFY(!store().lastError());
    }

    void fetchFailureKeepsTheList()
    {
        // Puts an empty list under the malformed id first, so that the last check can tell "kept"
        // from "never there". The expected message ends in "HTTP 4", which accepts any status from
        // 400 to 499.
        store().entries().replaceAllEntries({{u"not-a-uuid"_s, {}}}, {});
        awaitTask(store().entries().fetchEntries(u"not-a-uuid"_s, m_fx.auth()));
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Load time entries failed: HTTP 4"_s));
        QVERIFY(store().entries().entriesByTask().contains(u"not-a-uuid"_s));
    }

    void editChangesTheEntryInPlaceAndRecomputesTheTotal()
    {
        const TimeEntry first = StoreFixture::insertEntry(m_fx.me(), m_task, now().addSecs(-3600), 600);
        const TimeEntry second = StoreFixture::insertEntry(m_fx.me(), m_task, now().addSecs(-60), 300);
        awaitTask(store().entries().fetchEntries(m_task.id, m_fx.auth()));

        // Moved to last week: it keeps its place in the list all the same.
        const QDateTime start = now().addDays(-7);
        // The new length is 1800.9 seconds and must be stored as 1800: fractions are cut off, not
        // rounded. With the 600 of the other entry the total becomes 2400.
        awaitTask(store().entries().updateEntry(second, start, start.addMSecs(1800'900), m_fx.auth()));

        QVERIFY2(!store().lastError(), qPrintable(store().lastError().value_or(QString())));
        const QList<TimeEntry> list = store().entries().entriesByTask().value(m_task.id);
        QCOMPARE(list.size(), 2);
        // Sorted by its new time, this entry would now stand behind the first one; the edit
        // replaces it where it was.
        QCOMPARE(list[0].id, second.id);
        QCOMPARE(list[0].duration_seconds, 1800);
        QCOMPARE(list[1], first);
        QCOMPARE(serverTask(m_task.id).time_spent_seconds, 2400);
        QCOMPARE(localTask(m_task.id)->time_spent_seconds, 2400);
    }

    void editRefusedWhenTheEndIsNotAfterTheStart_data()
    {
        // Zero is the boundary: an entry of no length is refused just like one that ends before it
        // starts.
        QTest::addColumn<qint64>("lengthMs");
        QTest::newRow("equal") << qint64(0);
        QTest::newRow("before") << qint64(-1000);
    }

    void editRefusedWhenTheEndIsNotAfterTheStart()
    {
        QFETCH(qint64, lengthMs);
        const TimeEntry entry = StoreFixture::insertEntry(m_fx.me(), m_task, now(), 60);
        const QDateTime start = now().addSecs(-600);
        awaitTask(store().entries().updateEntry(entry, start, start.addMSecs(lengthMs), m_fx.auth()));
        QCOMPARE(store().lastError(), u"End time must be after start time."_s);
        // The entry is unchanged on the server, so the refusal did not come after a write.
        QCOMPARE(serverEntries(m_task.id), QList<TimeEntry>{entry});
    }

    void editOfSomeoneElsesEntryIsNotSaved()
    {
        const TestUser other = StoreFixture::newUser(u"other"_s);
        const Project theirs = StoreFixture::insertProject(other, u"Theirs"_s);
        const TaskItem theirTask = StoreFixture::insertTask(other, theirs.id, u"Their task"_s);
        const TimeEntry theirEntry = StoreFixture::insertEntry(other, theirTask, now(), 60);

        const QDateTime start = now().addSecs(-600);
        // The update is made with this user's token on another user's row. The result is the "not
        // saved" message and not an HTTP failure as in editFailureIsReported, so the store must
        // notice that no row was changed.
        awaitTask(store().entries().updateEntry(theirEntry, start, start.addSecs(60), m_fx.auth()));

        QCOMPARE(store().lastError(), Loc::shared().t(u"entry.err.notSaved"_s));
        // A rejected edit must not open a list for a task this user doesn't have.
        QVERIFY(store().entries().entriesByTask().isEmpty());
    }

    void editFailureIsReported()
    {
        TimeEntry bogus;
        bogus.id = u"not-a-uuid"_s;
        bogus.task_id = m_task.id;
        const QDateTime start = now().addSecs(-600);
        awaitTask(store().entries().updateEntry(bogus, start, start.addSecs(60), m_fx.auth()));
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Update entry failed: HTTP 4"_s));
    }

    void deletingTheLastEntrySetsTheTotalToZero()
    {
        const TimeEntry entry = StoreFixture::insertEntry(m_fx.me(), m_task, now(), 900);
        awaitTask(store().entries().fetchEntries(m_task.id, m_fx.auth()));

        // The sum over no entries must be written as 0. Skipping the total because nothing is left
        // to add would keep 900 on the task.
        awaitTask(store().entries().deleteEntry(entry, m_fx.auth()));

        QVERIFY(!store().lastError());
        QVERIFY(store().entries().entriesByTask().value(m_task.id).isEmpty());
        QVERIFY(serverEntries(m_task.id).isEmpty());
        QCOMPARE(serverTask(m_task.id).time_spent_seconds, 0);
        QCOMPARE(localTask(m_task.id)->time_spent_seconds, 0);
    }

    void deleteFailureChangesNothing()
    {
        const TimeEntry entry = StoreFixture::insertEntry(m_fx.me(), m_task, now(), 900);
        awaitTask(store().entries().fetchEntries(m_task.id, m_fx.auth()));
        // Differs from the loaded entry in its id alone, so the deletion fails on the server while
        // the list still holds the real entry, which must stay.
        TimeEntry bogus = entry;
        bogus.id = u"not-a-uuid"_s;

        awaitTask(store().entries().deleteEntry(bogus, m_fx.auth()));

        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Delete entry failed: HTTP 4"_s));
        QCOMPARE(store().entries().entriesByTask().value(m_task.id), QList<TimeEntry>{entry});
    }

    void manualMinutes_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<qint64>("seconds");
        // 90 × 60 = 5400. In the next row 1.999 × 60 = 119.94, which gives 119.
        QTest::newRow("an hour and a half") << 90.0 << qint64(5400);
        QTest::newRow("1.999 minutes are truncated") << 1.999 << qint64(119);
        // Seconds divided into minutes come back whole, though the quotient
        // times 60 falls a hair below them.
        QTest::newRow("1010 seconds as minutes") << 1010.0 / 60 << qint64(1010);
        QTest::newRow("245 seconds as minutes") << 245.0 / 60 << qint64(245);
    }

    void manualMinutes()
    {
        QFETCH(double, minutes);
        QFETCH(qint64, seconds);
        // This entry of 100 seconds beside a row total of 1000 tells the two ways of counting
        // apart: 90 minutes must end at 6400, while a sum of the entries would give 5500. The
        // store's copy of the task predates the 1000, so the total has to be read from the server.
        StoreFixture::insertEntry(m_fx.me(), m_task, now().addDays(-1), 100);
        // The total grows from the row's value, not from a sum of the entries.
        awaitTask(Supabase::shared().update<TaskItem>(u"tasks"_s, m_fx.me().token,
                                                      {{u"id"_s, u"eq."_s + m_task.id}},
                                                      QJsonObject{{u"time_spent_seconds"_s, 1000}}));
        const QDateTime fixedNow = QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0), Qt::UTC);
        // Fixes the time for as long as this object lives, so the entry's end can be compared
        // exactly.
        const TestClock clock(fixedNow);

        awaitTask(store().entries().logManualMinutes(m_task, minutes, m_fx.auth()));

        QVERIFY2(!store().lastError(), qPrintable(store().lastError().value_or(QString())));
        const TimeEntry logged = store().entries().recentEntries().value(0);
        QCOMPARE(logged.duration_seconds, seconds);
        QCOMPARE(isoDate(logged.ended_at), fixedNow);
        // The start lies the full length before the end, to the millisecond: 1.999 minutes go back
        // 119,940 ms although the duration says 119 seconds. The expected time is turned into text
        // and back, so that precision lost in the text is lost on both sides.
        QCOMPARE(isoDate(logged.started_at),
                 isoDate(timestampText(fixedNow.addMSecs(-std::llround(minutes * 60'000)))));
        QCOMPARE(logged.logged_by_user_id, m_fx.me().id);
        QCOMPARE(logged.logged_by_email, m_fx.me().email);
        // The task's entries had not been loaded, so the list holds the new one alone, although
        // yesterday's is on the server.
        QCOMPARE(store().entries().entriesByTask().value(m_task.id), QList<TimeEntry>{logged});
        QCOMPARE(serverTask(m_task.id).time_spent_seconds, 1000 + seconds);
        QCOMPARE(localTask(m_task.id)->time_spent_seconds, 1000 + seconds);
        QVERIFY(store().tasks().savingTaskIds().isEmpty());
    }

    void minutesOutOfRangeAreRefused_data()
    {
        QTest::addColumn<double>("minutes");
        // NaN compares false with every number, so a range check written as "too small or too
        // large" would let it through.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -30.0;
        // As milliseconds this is far beyond a 64-bit integer, so the range has to be checked
        // before the conversion.
        QTest::newRow("beyond a year") << 1e30;
    }

    void minutesOutOfRangeAreRefused()
    {
        QFETCH(double, minutes);
        awaitTask(store().entries().logManualMinutes(m_task, minutes, m_fx.auth()));
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Log time failed: "_s));
        QVERIFY(serverEntries(m_task.id).isEmpty());
        QCOMPARE(serverTask(m_task.id).time_spent_seconds, 0);
        // A refusal comes before anything is shown: no entry on the server, no change to the total
        // and nothing in the recent list.
        QVERIFY(store().entries().recentEntries().isEmpty());
    }

    void failedInsertLeavesNoTrace()
    {
        TaskItem broken = m_task;
        // The task's id stays valid and only the project's is malformed, so the insert itself
        // fails after the task may have been marked as saving. The checks below demand that the
        // mark and the lists are back to empty.
        broken.project_id = u"not-a-uuid"_s;
        awaitTask(store().entries().logManualMinutes(broken, 30, m_fx.auth()));
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Log time failed: HTTP 4"_s));
        QVERIFY(store().entries().recentEntries().isEmpty());
        QVERIFY(store().entries().entriesByTask().isEmpty());
        QVERIFY(store().tasks().savingTaskIds().isEmpty());
    }

    void calendarEventFromLastWeekGoesFirst()
    {
        const TimeEntry recent = StoreFixture::insertEntry(m_fx.me(), m_task, now(), 300);
        awaitTask(store().entries().fetchEntries(m_task.id, m_fx.auth()));
        // Keeps the loaded lists as they are and fills the recent list, so both have an entry from
        // today that the older event must be placed before.
        store().entries().replaceAllEntries(store().entries().entriesByTask(), {recent});

        const QDateTime start = now().addDays(-7);
        const bool stored =
            awaitTask(store().entries().logCalendarEvent(m_task, start, start.addSecs(3600), m_fx.auth()));

        QVERIFY(stored);
        QCOMPARE(store().entries().entriesByTask().value(m_task.id).size(), 2);
        // The event began a week ago and still comes first in both lists: a newly logged entry is
        // put at the front, not sorted in by time.
        QCOMPARE(store().entries().entriesByTask().value(m_task.id).first().duration_seconds, 3600);
        QCOMPARE(store().entries().recentEntries().first().duration_seconds, 3600);
        // The total is the sum of the task's entries on the server.
        QCOMPARE(serverTask(m_task.id).time_spent_seconds, 3900);
        // 300 + 3600 = 3900, and the store's copy must follow the server's. Unlike
        // logManualMinutes, which adds to the row's value, this operation sums the entries.
        QCOMPARE(localTask(m_task.id)->time_spent_seconds, 3900);
        QVERIFY(store().tasks().savingTaskIds().isEmpty());
    }

    void totalSumsEveryPageOfEntries()
    {
        for (int i = 0; i < 5; ++i)
            StoreFixture::insertEntry(m_fx.me(), m_task, now().addSecs(-600 * (i + 1)), 60);
        const TimeEntry extra = StoreFixture::insertEntry(m_fx.me(), m_task, now(), 30);
        // A store that reads two rows at a time. After the deletion five entries of 60 seconds
        // remain, read as 2 + 2 + 1, which makes 300; stopping after the first page would give
        // 120. This store starts empty, so it needs its own copy of the task.
        AppStore paged(2);
        paged.tasks().replaceAllTasks({{m_project.id, {m_task}}});

        awaitTask(paged.entries().deleteEntry(extra, m_fx.auth()));

        QVERIFY(!paged.lastError());
        QCOMPARE(serverTask(m_task.id).time_spent_seconds, 300);
        QCOMPARE(paged.tasks().tasksByProject().value(m_project.id).first().time_spent_seconds, 300);
    }

    void calendarEventEndingBeforeItStartsIsStoredWithoutDuration()
    {
        // updateEntry refuses such times, but a calendar event is accepted and gets the duration
        // 0, so a negative length can't reduce the task's total.
        const QDateTime start = now().addSecs(-600);
        QVERIFY(
            awaitTask(store().entries().logCalendarEvent(m_task, start, start.addSecs(-60), m_fx.auth())));
        QCOMPARE(serverEntries(m_task.id).value(0).duration_seconds, 0);
    }

    void calendarEventFailureAnswersFalse()
    {
        TaskItem broken = m_task;
        broken.project_id = u"not-a-uuid"_s;
        const QDateTime start = now().addSecs(-600);
        // The caller learns of the failure twice, through the false answer and through lastError,
        // and the task must not stay marked as saving.
        QVERIFY(
            !awaitTask(store().entries().logCalendarEvent(broken, start, start.addSecs(60), m_fx.auth())));
        QVERIFY(store().lastError().value_or(QString()).startsWith(u"Log time failed: HTTP 4"_s));
        QVERIFY(store().tasks().savingTaskIds().isEmpty());
    }

    void taskStaysSavingUntilItsLastWriteEnds()
    {
        int running = 2;
        bool clearedEarly = false;
        // Serves as the context of the connection, which ends when this object is destroyed. It is
        // declared after the variables the lambda refers to and so goes before them, and the store
        // can't call into dead locals later.
        QObject watching;
        QObject::connect(&store().tasks(), &TaskArea::savingTaskIdsChanged, &watching, [&] {
            // The write that ends now still counts as running here.
            if (!store().tasks().savingTaskIds().contains(m_task.id) && running > 1)
                clearedEarly = true;
        });
        const QDateTime start = now().addSecs(-600);
        // Both operations are started before either is awaited, so their writes overlap. If the
        // mark were dropped when the first one ends, the signal would come while running is still
        // 2 and set clearedEarly; at the end of the last one it is 1.
        QCoro::Task<void> manual =
            counted(store().entries().logManualMinutes(m_task, 5, m_fx.auth()), running);
        QCoro::Task<void> calendar = counted(
            store().entries().logCalendarEvent(m_task, start, start.addSecs(60), m_fx.auth()), running);
        awaitTask(std::move(manual));
        awaitTask(std::move(calendar));

        QVERIFY(!clearedEarly);
        QVERIFY(store().tasks().savingTaskIds().isEmpty());
        QCOMPARE(serverEntries(m_task.id).size(), 2);
    }

    // A stop and time logged by hand on one task at the same moment: both
    // write the task's total from a total they read. Several rounds, since the
    // order in which the server answers varies.
    void logDuringStopKeepsBothInTheTotal_data()
    {
        QTest::addColumn<bool>("twoDevices");
        QTest::newRow("one store") << false;
        QTest::newRow("two devices") << true;
    }

    void logDuringStopKeepsBothInTheTotal()
    {
        QFETCH(bool, twoDevices);
        // Created for both table rows but used by the second alone. With one store, both
        // operations see the same lists; with two, each knows just its own writes, and the total
        // has to hold through the server.
        const std::unique_ptr<AppStore> other = m_fx.secondStore();
        AppStore& logging = twoDevices ? *other : store();
        for (int round = 0; round < 8; ++round) {
            // A fresh task per round, already running for 300 seconds, so the stop has time to log
            // and earlier rounds can't affect the sum.
            const TaskItem task =
                StoreFixture::insertTask(m_fx.me(), m_project.id, u"round %1"_s.arg(round),
                                         {{u"status"_s, u"in_progress"_s},
                                          {u"started_at"_s, StoreFixture::isoText(now().addSecs(-300))}});
            store().sync().applyRealtimeChange(RealtimeChange::taskUpdated(task));
            // Each store is told of the task as the feed would do it, so both hold it as running
            // before the race begins. With a single store this repeats the same change, which must
            // do no harm.
            logging.sync().applyRealtimeChange(RealtimeChange::taskUpdated(task));

            // Neither call is awaited before the other has started, so both may read the total
            // before either has written it.
            QCoro::Task<std::optional<TaskItem>> stop = store().tasks().stopTimer(task, m_fx.auth());
            QCoro::Task<bool> log = logging.entries().logManualMinutes(task, 10, m_fx.auth());
            QVERIFY(awaitTask(std::move(stop)));
            awaitTask(std::move(log));

            const QList<TimeEntry> entries = serverEntries(task.id);
            // One entry from the stop and one from the manual log; this also covers the log's own
            // answer, which isn't checked above.
            QCOMPARE(entries.size(), 2);
            // About 300 + 600 seconds. The stop's share depends on real time, so the total is
            // compared with the sum of the stored entries and not with a fixed number; a lost
            // update would leave one share out.
            QCOMPARE(serverTask(task.id).time_spent_seconds, totalOf(entries));
            // The total written by the log must not bring back the start time that the stop has
            // cleared.
            QVERIFY(!serverTask(task.id).started_at);
        }
        QVERIFY(!store().lastError() && !logging.lastError());
        QVERIFY(store().tasks().savingTaskIds().isEmpty());
    }
};

VORNELO_TEST_GUILESS_MAIN(EntryWritesTest)
#include "tst_entrywrites.moc"
