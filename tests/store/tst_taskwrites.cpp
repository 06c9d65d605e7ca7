// Task writes, the manual order, bulk operations and the running timer
// against vornelo-server: each write with its success, its refused case and
// its failure message.
#include "StoreFixture.h"
#include "records/IsoDate.h"
#include "store/TaskBodies.h"
#include "store/TimerStore.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Filter that matches one row by id. Tests use it to write to the tasks table past the store, as
// another device would.
QueryItems taskWritesById(const QString& id)
{
    return {{u"id"_s, u"eq."_s + id}};
}

// Runs SQL on the test server's database, for refusals no real request can provoke.
void runSql(const QByteArray& sql)
{
    sqlite3* db = nullptr;
    // A failed check marks the test as failed and returns from this helper alone, so the calling
    // test carries on.
    QVERIFY(sqlite3_open(StoreFixture::server().dataFile().toUtf8().constData(), &db) == SQLITE_OK);
    // The server works on the same file. Waiting up to 5000 ms for its lock avoids an immediate
    // failure when the two meet.
    sqlite3_busy_timeout(db, 5000);
    char* message = nullptr;
    const int status = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    // SQLite allocates the message and leaves it null on success. The text is copied before
    // sqlite3_free releases it.
    const QString error = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    // Checked last, so the message is freed and the database closed even when the statement
    // failed.
    QVERIFY2(status == SQLITE_OK, qPrintable(error));
}

// Tasks with this title cannot be changed or deleted: the server answers
// HTTP 400 with a database error.
const QString refusedTitle = u"refused"_s;

// The triggers look at the old title, so a task named "refused" can be inserted normally and is
// refused when it is changed or deleted later. IF NOT EXISTS lets this run again on a database
// that has them already.
void refuseChangesOfRefusedTasks()
{
    runSql(
        "CREATE TRIGGER IF NOT EXISTS test_refuse_update BEFORE UPDATE ON tasks WHEN OLD.title = 'refused' "
        "BEGIN SELECT RAISE(ABORT, 'P0001 refused by the test'); END;"
        "CREATE TRIGGER IF NOT EXISTS test_refuse_delete BEFORE DELETE ON tasks WHEN OLD.title = 'refused' "
        "BEGIN SELECT RAISE(ABORT, 'P0001 refused by the test'); END;");
}

// Makes the server refuse time entries of `seconds` with the database error
// `refusal` (its code, a space, its message): a failure of the entry insert
// after a successful claim.
void refuseEntriesOf(qint64 seconds, const QByteArray& refusal)
{
    // The duration is part of the trigger's name, so refusals for different durations can exist
    // side by side. A second call with the same duration keeps the first refusal. The trigger is
    // not removed here, so callers should pick a duration that other tests do not log. The refusal
    // is placed inside an SQL string and must not contain a single quote.
    const QByteArray duration = QByteArray::number(seconds);
    runSql("CREATE TRIGGER IF NOT EXISTS test_refuse_entry_" + duration +
           " BEFORE INSERT ON time_entries WHEN NEW.duration_seconds = " + duration +
           " BEGIN SELECT RAISE(ABORT, '" + refusal + "'); END;");
}

} // namespace

// Runs the store's task writes against a server started once for the class. A typical test puts a
// row on the server and into the store with loadedTask(), waits for the store's call, and then
// compares the server's row, the store's lists and the last error. The timer is checked too where
// a running task is involved.
class TaskWritesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The server has to be started first, because the triggers are written into its database
        // file and refer to its tasks table.
        StoreFixture::startServer();
        refuseChangesOfRefusedTasks();
    }
    void init();

    void statusWrites();
    void statusOfRunningTask_data();
    void statusOfRunningTask();
    void statusWriteMeetsTimerStartedElsewhere();
    void statusWriteRefused();
    void attachmentWrites();
    void fieldWrites_data();
    void fieldWrites();
    void attachmentChangesKeepEditsMadeElsewhere();
    void interleavedAttachmentChangesKeepBoth();
    void deletion();
    void manualOrder();
    void bulkStatusAndDelete();
    void bulkMove();
    void startAndStop();
    void startStopsOtherRunningTasks();
    void startOfRunningCopySendsNothing();
    void startAdoptsTimerStartedElsewhere();
    void startRefused();
    void stopEdgeCases();
    void secondStopWhileFirstRuns();
    void duplicateEntryCountsAsStopped();
    void failedEntryRestoresTimer_data();
    void failedEntryRestoresTimer();
    void withoutTokenNothingHappens();

private:
    AppStore& store() { return m_fx.store(); }
    AuthStore& auth() { return m_fx.auth(); }
    const TestUser& me() { return m_fx.me(); }
    // Time of the test clock, which tests move by hand, so durations can be compared exactly.
    QDateTime now() const { return m_clock->now(); }
    QString nowText() const { return StoreFixture::isoText(now()); }
    // Reads the row from the server, not from the store's lists. value() throws when the row does
    // not exist, so tests for a deleted task call fetchTask themselves.
    TaskItem serverRow(const QString& id)
    {
        return awaitTask(store().tasks().fetchTask(id, me().token)).value();
    }
    QList<TimeEntry> serverEntries(const QString& taskId)
    {
        return awaitTask(Supabase::shared().select<TimeEntry>(u"time_entries"_s, me().token,
                                                              {{u"task_id"_s, u"eq."_s + taskId}}));
    }
    // A task of mine, held by the store as the server stored it.
    TaskItem loadedTask(const QString& title, QJsonObject fields = {})
    {
        const TaskItem task = StoreFixture::insertTask(me(), m_project.id, title, std::move(fields));
        // Brings the row into the store the way a realtime message would. A new row goes to the
        // front of its project's list, so tests find the task loaded last with first().
        store().sync().applyRealtimeChange(RealtimeChange::taskUpdated(task));
        return task;
    }
    // Sets the start relative to the test clock: 90 means a run of 90 seconds so far, and a
    // negative number puts the start in the future. The total is the time tracked before this run.
    TaskItem loadedRunningTask(const QString& title, qint64 secondsAgo, qint64 total = 0)
    {
        return loadedTask(title, {{u"status"_s, u"in_progress"_s},
                                  {u"started_at"_s, StoreFixture::isoText(now().addSecs(-secondsAgo))},
                                  {u"time_spent_seconds"_s, total}});
    }
    // A task of a teammate in a project where I may only read.
    TaskItem readOnlyTask();

    StoreFixture m_fx;
    // Optional so that init() can set up a new clock for each test.
    std::optional<TestClock> m_clock;
    Project m_project;
    // Owned here; the store gets a plain pointer through setTimerStore().
    std::unique_ptr<TimerStore> m_timer;
};

// Gives each test a reset fixture, a new clock, a new timer and an empty project. The timer is
// attached before any task is loaded, so loading a running task binds it at once.
void TaskWritesTest::init()
{
    m_fx.reset();
    QDateTime start = QDateTime::currentDateTimeUtc();
    // Drops the milliseconds, so 12:30:45.678 becomes 12:30:45.000. The tests compare times that
    // went to the server as text and came back, and whole seconds do not depend on how fractions
    // are written.
    start.setTime(QTime(start.time().hour(), start.time().minute(), start.time().second()));
    m_clock.emplace(start);
    m_timer = std::make_unique<TimerStore>();
    store().tasks().setTimerStore(m_timer.get());
    m_project = StoreFixture::insertProject(me(), u"Work"_s);
}

// Builds the rows in the order they depend on each other: team, membership, a project tied to the
// team, then the task. The viewer role lets me read the task but not change it.
TaskItem TaskWritesTest::readOnlyTask()
{
    const TestUser mate = StoreFixture::newUser(u"mate"_s);
    const Team team = StoreFixture::insertTeam(mate, u"Crew"_s);
    StoreFixture::addMember(mate, team.id, me(), u"viewer"_s);
    const Project theirs = StoreFixture::insertProject(mate, u"Theirs"_s, {{u"team_id"_s, team.id}});
    const TaskItem task = StoreFixture::insertTask(mate, theirs.id, u"not mine"_s);
    store().sync().applyRealtimeChange(RealtimeChange::taskUpdated(task));
    return task;
}

void TaskWritesTest::statusWrites()
{
    const TaskItem task = loadedTask(u"write"_s);
    awaitTask(store().tasks().setTaskStatus(task, TaskStatus::completed, auth()));
    QCOMPARE(serverRow(task.id).status, TaskStatus::completed);
    QCOMPARE(store().tasks().tasksByProject().value(m_project.id).first().status, TaskStatus::completed);
    QVERIFY(!store().lastError());

    // The store now holds two tasks. The refused one was loaded last and is therefore the first in
    // the list checked below.
    const TaskItem refused = loadedTask(refusedTitle);
    awaitTask(store().tasks().setTaskStatus(refused, TaskStatus::completed, auth()));
    QVERIFY2(store().lastError().value_or(QString()).startsWith(u"Update task failed: HTTP 400"_s),
             qPrintable(store().lastError().value_or(QString())));
    QCOMPARE(serverRow(refused.id).status, TaskStatus::notStarted);
    // A failed write must leave the store's copy as it was, so that the list does not show a
    // status the server lacks.
    QCOMPARE(store().tasks().tasksByProject().value(m_project.id).first().status, TaskStatus::notStarted);
}

void TaskWritesTest::statusOfRunningTask_data()
{
    QTest::addColumn<TaskStatus>("status");
    QTest::newRow("not started: stop only") << TaskStatus::notStarted;
    QTest::newRow("completed: stop, then write") << TaskStatus::completed;
}

void TaskWritesTest::statusOfRunningTask()
{
    QFETCH(TaskStatus, status);
    // 90 seconds of this run on top of 10 tracked before give a total of 100, while the time entry
    // holds the 90 of the run alone.
    const TaskItem task = loadedRunningTask(u"running"_s, 90, 10);
    QCOMPARE(m_timer->activeTaskId().value_or(QString()), task.id);

    awaitTask(store().tasks().setTaskStatus(task, status, auth()));
    const TaskItem row = serverRow(task.id);
    QCOMPARE(row.status, status);
    QVERIFY(!row.started_at);
    QCOMPARE(row.time_spent_seconds, qint64(100));
    const QList<TimeEntry> entries = serverEntries(task.id);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().duration_seconds, qint64(90));
    // Compares the whole row, so the store must have taken over what the server holds after the
    // last write.
    QCOMPARE(store().tasks().tasksByProject().value(m_project.id).first(), row);
    QVERIFY(!m_timer->activeTaskId());
    QVERIFY(!store().lastError());
}

void TaskWritesTest::statusWriteMeetsTimerStartedElsewhere()
{
    const TaskItem copy = loadedTask(u"copy"_s);
    // Another device starts the timer after this copy was taken.
    awaitTask(Supabase::shared().update<TaskItem>(
        u"tasks"_s, me().token, taskWritesById(copy.id),
        QJsonObject{{u"status"_s, u"in_progress"_s},
                    {u"started_at"_s, StoreFixture::isoText(now().addSecs(-120))}}));

    // The copy passed in says that nothing is running. The write still has to notice the timer on
    // the server, log its 120 seconds and then complete the task; otherwise that time would be
    // lost.
    awaitTask(store().tasks().setTaskStatus(copy, TaskStatus::completed, auth()));
    QCOMPARE(serverRow(copy.id).status, TaskStatus::completed);
    QCOMPARE(serverEntries(copy.id).size(), 1);
    QCOMPARE(serverEntries(copy.id).first().duration_seconds, qint64(120));
    QCOMPARE(store().tasks().tasksByProject().value(m_project.id).first().status, TaskStatus::completed);
    QVERIFY(!store().lastError());
}

void TaskWritesTest::statusWriteRefused()
{
    const TaskItem task = readOnlyTask();
    awaitTask(store().tasks().setTaskStatus(task, TaskStatus::completed, auth()));
    // The expected text is the store's own translated message and not an HTTP failure: a write
    // that the row rules keep from the task has to be reported as not saved.
    QCOMPARE(store().lastError().value_or(QString()), Loc::shared().t(u"task.err.notSaved"_s));
    QCOMPARE(serverRow(task.id).status, TaskStatus::notStarted);
}

void TaskWritesTest::attachmentWrites()
{
    // Notes and subtasks share one attachments column with the category, so a write of one part
    // has to carry the others along.
    const QJsonObject stored{
        {u"_notes"_s, QJsonArray{QJsonObject{
                          {u"id"_s, u"n1"_s}, {u"text"_s, u"remember"_s}, {u"created_at"_s, nowText()}}}},
        {u"_subtasks"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"s1"_s}, {u"title"_s, u"first"_s}, {u"done"_s, false}}}}};
    const TaskItem noted = loadedTask(u"noted"_s, {{u"attachments"_s, stored}});
    awaitTask(store().tasks().updateTaskCategory(noted, TaskCategory::admin, auth()));
    TaskItem row = serverRow(noted.id);
    QVERIFY(row.attachments->category == TaskCategory::admin);
    QCOMPARE(row.attachments->notes->size(), 1);
    QCOMPARE(row.attachments->subtasks->size(), 1);
    QCOMPARE(store().tasks().tasksByProject().value(m_project.id).first(), row);

    awaitTask(store().tasks().updateTaskSubtasks(row, {}, auth()));
    row = serverRow(noted.id);
    // Clearing the subtasks stores an empty list, which is different from having no list.
    QVERIFY(row.attachments->subtasks && row.attachments->subtasks->isEmpty());
    QCOMPARE(row.attachments->notes->size(), 1);
    QVERIFY(row.attachments->category == TaskCategory::admin);

    const TaskAssignee mate{me().id, me().email};
    awaitTask(store().tasks().updateTaskAssignees(row, {mate}, auth()));
    QVERIFY(serverRow(noted.id).attachments->assignees == QList<TaskAssignee>{mate});

    // A task without attachments gets a value that holds the category and nothing else; comparing
    // the whole value would show any extra key.
    const TaskItem bare = loadedTask(u"bare"_s);
    awaitTask(store().tasks().updateTaskCategory(bare, TaskCategory::internalWork, auth()));
    TaskAttachments onlyCategory;
    onlyCategory.category = TaskCategory::internalWork;
    QVERIFY(serverRow(bare.id).attachments == onlyCategory);

    const TaskItem refused = loadedTask(refusedTitle);
    awaitTask(store().tasks().updateTaskSubtasks(refused, {}, auth()));
    QVERIFY(store().lastError().value_or(QString()).startsWith(u"Update subtasks failed: HTTP 400"_s));
    QVERIFY(!serverRow(refused.id).attachments);
}

void TaskWritesTest::fieldWrites_data()
{
    QTest::addColumn<QString>("column");
    // A null value means that the column is empty before the write, or is to be cleared by it.
    QTest::addColumn<QJsonValue>("before");
    QTest::addColumn<QJsonValue>("after");
    QTest::newRow("title") << u"title"_s << QJsonValue(u"old"_s) << QJsonValue(u"new"_s);
    QTest::newRow("description set") << u"description"_s << QJsonValue(u"old"_s) << QJsonValue(u"new"_s);
    QTest::newRow("description cleared") << u"description"_s << QJsonValue(u"old"_s) << QJsonValue();
    QTest::newRow("priority") << u"priority"_s << QJsonValue(u"low"_s) << QJsonValue(u"high"_s);
    QTest::newRow("due date set") << u"due_date"_s << QJsonValue() << QJsonValue(u"2026-12-24"_s);
    QTest::newRow("due date cleared") << u"due_date"_s << QJsonValue(u"2026-12-24"_s) << QJsonValue();
}

void TaskWritesTest::fieldWrites()
{
    QFETCH(QString, column);
    QFETCH(QJsonValue, before);
    QFETCH(QJsonValue, after);
    QJsonObject fields;
    // A null start value is left out of the insert, so the column keeps the server's default.
    if (!before.isNull())
        fields.insert(column, before);
    // The title goes to loadedTask() as its own argument, so it must not be among the extra fields
    // as well.
    if (column == u"title"_s)
        fields.remove(column);
    const TaskItem task = loadedTask(column == u"title"_s ? before.toString() : u"fields"_s, fields);

    TaskPatch patch;
    // Nullable built from nullptr is an explicit null that clears the column. That differs from a
    // patch field left unset, which stands for no change.
    const auto text =
        after.isNull() ? Json::Nullable<QString>(nullptr) : Json::Nullable<QString>(after.toString());
    if (column == u"title"_s)
        patch.title = after.toString();
    else if (column == u"description"_s)
        patch.description = text;
    else if (column == u"due_date"_s)
        patch.due_date = text;
    else
        patch.priority = TaskPriority::high;
    awaitTask(store().tasks().updateTaskFields(task, patch, auth()));

    const TaskItem row = serverRow(task.id);
    const QJsonValue stored = row.toJson().value(column);
    // A cleared column may appear as null or be missing from the JSON; both count as empty.
    QCOMPARE(stored.isNull() || stored.isUndefined(), after.isNull());
    if (!after.isNull())
        QCOMPARE(stored.toString(), after.toString());
    QCOMPARE(store().tasks().tasksByProject().value(m_project.id).first(), row);
    QVERIFY(!store().lastError());
}

void TaskWritesTest::attachmentChangesKeepEditsMadeElsewhere()
{
    const QJsonObject stored{
        {u"_subtasks"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"s1"_s}, {u"title"_s, u"first"_s}, {u"done"_s, false}}}}};
    const TaskItem mine = loadedTask(u"shared"_s, {{u"attachments"_s, stored}});

    // Another device ticks the step and adds an assignee; this store still holds the old row.
    const QJsonObject elsewhere{
        {u"_subtasks"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"s1"_s}, {u"title"_s, u"first"_s}, {u"done"_s, true}}}},
        {u"_assignees"_s, QJsonArray{QJsonObject{{u"user_id"_s, me().id}, {u"email"_s, me().email}}}}};
    awaitTask(Supabase::shared().update<TaskItem>(u"tasks"_s, me().token, taskWritesById(mine.id),
                                                  QJsonObject{{u"attachments"_s, elsewhere}}));

    // The function is given the steps as the server has them now, not those of the old row in this
    // store. That is why s1 is still ticked after s2 is added.
    awaitTask(store().tasks().changeTaskSubtasks(
        mine.id,
        [](QList<Subtask> steps) {
            steps.append(Subtask{u"s2"_s, u"second"_s, false});
            return steps;
        },
        auth()));
    // Passes the outdated row on purpose: the category must be written without putting the old
    // subtasks and assignees back.
    awaitTask(store().tasks().updateTaskCategory(mine, TaskCategory::admin, auth()));
    const TaskAssignee other{u"u2"_s, u"two@example.com"_s};
    awaitTask(store().tasks().changeTaskAssignees(
        mine.id,
        [&](QList<TaskAssignee> people) {
            people.append(other);
            return people;
        },
        auth()));

    const TaskAttachments now = serverRow(mine.id).attachments.value();
    QCOMPARE(now.subtasks.value(),
             (QList<Subtask>{Subtask{u"s1"_s, u"first"_s, true}, Subtask{u"s2"_s, u"second"_s, false}}));
    QCOMPARE(now.assignees.value(), (QList<TaskAssignee>{TaskAssignee{me().id, me().email}, other}));
    QVERIFY(now.category == TaskCategory::admin);
    QCOMPARE(store().tasks().tasksByProject().value(m_project.id).first().attachments, now);

    // A task that is gone is left alone, without a message.
    awaitTask(Supabase::shared().deleteFrom(u"tasks"_s, me().token, taskWritesById(mine.id)));
    awaitTask(store().tasks().changeTaskSubtasks(
        mine.id, [](QList<Subtask>) { return QList<Subtask>{}; }, auth()));
    QVERIFY(!store().lastError());
}

// Two changes in flight at once both read the row before either writes: the
// second write finds the row changed, reads it again and keeps the first.
void TaskWritesTest::interleavedAttachmentChangesKeepBoth()
{
    const QJsonObject stored{
        {u"_subtasks"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"s1"_s}, {u"title"_s, u"first"_s}, {u"done"_s, false}},
                    QJsonObject{{u"id"_s, u"s2"_s}, {u"title"_s, u"second"_s}, {u"done"_s, false}}}}};
    // The row's stamp lies a minute behind the test clock, so a write stamped with the clock's
    // time cannot leave it unchanged.
    const TaskItem mine =
        loadedTask(u"two ticks"_s, {{u"attachments"_s, stored},
                                    {u"updated_at"_s, StoreFixture::isoText(now().addSecs(-60))}});
    // The id is captured by value because the inner function outlives this call and may run again
    // after a fresh read. A step that is done stays done, so running it twice does no harm.
    const auto tick = [](const QString& id) {
        return [id](QList<Subtask> steps) {
            for (Subtask& step : steps)
                step.done = step.done || step.id == id;
            return steps;
        };
    };
    const TaskAssignee other{u"u2"_s, u"two@example.com"_s};
    const auto assign = [other](QList<TaskAssignee> people) {
        people.append(other);
        return people;
    };

    // A QCoro task starts running when it is called, not when it is awaited, so the three changes
    // are under way before the first wait.
    QCoro::Task<void> first = store().tasks().changeTaskSubtasks(mine.id, tick(u"s1"_s), auth());
    QCoro::Task<void> second = store().tasks().changeTaskSubtasks(mine.id, tick(u"s2"_s), auth());
    QCoro::Task<void> third = store().tasks().changeTaskAssignees(mine.id, assign, auth());
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(third));

    const TaskAttachments now = serverRow(mine.id).attachments.value();
    QCOMPARE(now.subtasks.value(),
             (QList<Subtask>{Subtask{u"s1"_s, u"first"_s, true}, Subtask{u"s2"_s, u"second"_s, true}}));
    // Exactly one assignee: a repeated attempt must apply the change to a freshly read list and
    // not to its own earlier result, or the person would be added twice.
    QCOMPARE(now.assignees.value(), QList<TaskAssignee>{other});
    QVERIFY(!store().lastError());
}

void TaskWritesTest::deletion()
{
    const TaskItem running = loadedRunningTask(u"running"_s, 30);
    const TaskItem gone = loadedTask(u"gone elsewhere"_s);
    awaitTask(Supabase::shared().deleteFrom(u"tasks"_s, me().token, taskWritesById(gone.id)));

    // The running task goes without a stop and without an entry; the clock ends.
    awaitTask(store().tasks().deleteTask(running, auth()));
    QVERIFY(!awaitTask(store().tasks().fetchTask(running.id, me().token)));
    QVERIFY(!m_timer->activeTaskId());
    // The row is already gone on the server, which is the result wanted, so the store drops its
    // copy and reports nothing.
    awaitTask(store().tasks().deleteTask(gone, auth()));
    QVERIFY(store().tasks().tasksByProject().value(m_project.id).isEmpty());
    QVERIFY(!store().lastError());

    const TaskItem refused = loadedTask(refusedTitle);
    awaitTask(store().tasks().deleteTask(refused, auth()));
    QVERIFY(store().lastError().value_or(QString()).startsWith(u"Delete task failed: HTTP 400"_s));
    // A failed delete keeps the task in the list, unchanged.
    QCOMPARE(store().tasks().tasksByProject().value(m_project.id), QList<TaskItem>{refused});

    // The row rules keep a teammate's task from a viewer: nothing is deleted, and the task stays.
    store().setLastError(std::nullopt);
    const TaskItem theirs = readOnlyTask();
    awaitTask(store().tasks().deleteTask(theirs, auth()));
    QCOMPARE(store().lastError(),
             std::optional(u"Delete task failed: you don't have permission to delete it."_s));
    QCOMPARE(store().tasks().tasksByProject().value(theirs.project_id), QList<TaskItem>{theirs});
    QCOMPARE(serverRow(theirs.id).id, theirs.id);
}

void TaskWritesTest::manualOrder()
{
    // The first task starts with a note and an old position of 7. Reordering has to replace the
    // position and keep the note.
    const QJsonObject noted{
        {u"_notes"_s, QJsonArray{QJsonObject{
                          {u"id"_s, u"n1"_s}, {u"text"_s, u"keep me"_s}, {u"created_at"_s, nowText()}}}},
        {u"_position"_s, 7}};
    const TaskItem a = loadedTask(u"a"_s, {{u"attachments"_s, noted}});
    const TaskItem b = loadedTask(u"b"_s);
    const TaskItem untouched = loadedTask(u"c"_s, {{u"attachments"_s, QJsonObject{{u"_position"_s, 5}}}});

    // The position is the index in the list given, and an unknown id still uses up its place: b
    // gets 0, "missing" would be 1, a gets 2. The third task is not named and keeps 5, so the
    // order becomes b, a, c.
    awaitTask(store().tasks().reorderTasks(m_project.id, {b.id, u"missing"_s, a.id}, auth()));
    QCOMPARE(serverRow(b.id).attachments->position.value_or(-1), qint64(0));
    const TaskItem movedA = serverRow(a.id);
    QCOMPARE(movedA.attachments->position.value_or(-1), qint64(2));
    QCOMPARE(movedA.attachments->notes->first().text, u"keep me"_s);
    QCOMPARE(serverRow(untouched.id).attachments->position.value_or(-1), qint64(5));
    QStringList order;
    for (const TaskItem& task : store().tasks().filteredSortedTasks(m_project.id))
        order.append(task.title);
    QCOMPARE(order, (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    QVERIFY(!store().lastError());
}

void TaskWritesTest::bulkStatusAndDelete()
{
    const TaskItem running = loadedRunningTask(u"running"_s, 60);
    const TaskItem idle = loadedTask(u"idle"_s);
    store().view().setSelectedTaskIds(QSet<QString>{running.id, idle.id});

    // An id that the store does not hold is passed over without a message. The running task is
    // stopped on the way, which leaves one time entry.
    awaitTask(store().tasks().bulkUpdateStatus({running.id, idle.id, u"not loaded"_s}, TaskStatus::completed,
                                               auth()));
    QCOMPARE(serverRow(running.id).status, TaskStatus::completed);
    QCOMPARE(serverRow(idle.id).status, TaskStatus::completed);
    QCOMPARE(serverEntries(running.id).size(), 1);
    // A status change keeps the selection, so another bulk action can follow. The delete below
    // empties it.
    QCOMPARE(store().view().selectedTaskIds().size(), 2);

    awaitTask(store().tasks().bulkDelete({running.id, idle.id}, auth()));
    QVERIFY(store().tasks().tasksByProject().value(m_project.id).isEmpty());
    QVERIFY(!awaitTask(store().tasks().fetchTask(idle.id, me().token)));
    QVERIFY(store().view().selectedTaskIds().isEmpty());
    QVERIFY(!store().lastError());
}

void TaskWritesTest::bulkMove()
{
    const Project target = StoreFixture::insertProject(me(), u"Target"_s);
    const TaskItem first = loadedTask(u"first"_s);
    const TaskItem second = loadedTask(u"second"_s);
    const TaskItem refused = readOnlyTask();
    // Exists on the server but was not given to the store. After the move it must appear in the
    // target list, so the store has to take rows from the server's answer and not just shift its
    // own copies.
    const TaskItem elsewhere = StoreFixture::insertTask(me(), m_project.id, u"not loaded"_s);
    store().view().setSelectedTaskIds(QSet<QString>{first.id});

    awaitTask(store().tasks().bulkMoveToProject({first.id, second.id, refused.id, elsewhere.id}, target.id,
                                                auth()));
    // Collected in a set because the order within the target project is not part of this test.
    QSet<QString> moved;
    for (const TaskItem& task : store().tasks().tasksByProject().value(target.id))
        moved.insert(task.title);
    QCOMPARE(moved, (QSet<QString>{u"first"_s, u"second"_s, u"not loaded"_s}));
    QVERIFY(store().tasks().tasksByProject().value(m_project.id).isEmpty());
    QCOMPARE(store().tasks().tasksByProject().value(refused.project_id).size(), 1);
    QCOMPARE(serverRow(first.id).project_id, target.id);
    QVERIFY(store().view().selectedTaskIds().isEmpty());
    QVERIFY(!store().lastError());
}

void TaskWritesTest::startAndStop()
{
    const TaskItem task = loadedTask(u"timed"_s, {{u"time_spent_seconds"_s, 10}});
    const std::optional<TaskItem> started = awaitTask(store().tasks().startTimer(task, auth()));
    QVERIFY(started);
    QCOMPARE(started->status, TaskStatus::inProgress);
    // Compared as a time and not as text, since the same moment can be written in more than one
    // way.
    QCOMPARE(isoDate(started->started_at).value_or(QDateTime()), now());
    QCOMPARE(m_timer->activeTaskId().value_or(QString()), task.id);
    QCOMPARE(m_timer->startedAt().value_or(QDateTime()), now());

    // The clock moves 95 seconds, so the entry holds 95 and the task's total goes from 10 to 105.
    m_clock->advance(95);
    const std::optional<TaskItem> stopped = awaitTask(store().tasks().stopTimer(*started, auth()));
    QVERIFY(stopped);
    QCOMPARE(stopped->status, TaskStatus::notStarted);
    QVERIFY(!stopped->started_at);
    QCOMPARE(stopped->time_spent_seconds, qint64(105));
    const QList<TimeEntry> entries = serverEntries(task.id);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().duration_seconds, qint64(95));
    QCOMPARE(entries.first().started_at, *started->started_at);
    QCOMPARE(isoDate(entries.first().ended_at).value_or(QDateTime()), now());
    QCOMPARE(entries.first().logged_by_email.value_or(QString()), me().email);
    // The store must show the new entry at once, without loading the entries again.
    QCOMPARE(store().entries().entriesByTask().value(task.id), entries);
    QVERIFY(!m_timer->activeTaskId());
    QVERIFY(store().tasks().savingTaskIds().isEmpty());
    QVERIFY(!store().lastError());
}

void TaskWritesTest::startStopsOtherRunningTasks()
{
    // Two tasks can be running at the same time when the rows come from the server. Starting a
    // third has to stop both and log the 60 and 30 seconds of their own runs.
    const TaskItem one = loadedRunningTask(u"one"_s, 60);
    const TaskItem two = loadedRunningTask(u"two"_s, 30);
    const TaskItem next = loadedTask(u"next"_s);

    const std::optional<TaskItem> started = awaitTask(store().tasks().startTimer(next, auth()));
    QVERIFY(started);
    QCOMPARE(serverEntries(one.id).first().duration_seconds, qint64(60));
    QCOMPARE(serverEntries(two.id).first().duration_seconds, qint64(30));
    QCOMPARE(serverRow(one.id).status, TaskStatus::notStarted);
    QCOMPARE(store().tasks().runningTask()->id, next.id);
}

void TaskWritesTest::startOfRunningCopySendsNothing()
{
    const TaskItem idle = loadedTask(u"idle on the server"_s);
    // The copy claims to be running while the server's row is idle. The call must return the copy
    // as it is, and the unchanged status on the server shows that no start was written.
    TaskItem copy = idle;
    copy.status = TaskStatus::inProgress;
    copy.started_at = nowText();
    const std::optional<TaskItem> answer = awaitTask(store().tasks().startTimer(copy, auth()));
    QVERIFY(answer == copy);
    QCOMPARE(serverRow(idle.id).status, TaskStatus::notStarted);
}

void TaskWritesTest::startAdoptsTimerStartedElsewhere()
{
    const TaskItem copy = loadedTask(u"copy"_s);
    const QString elsewhere = StoreFixture::isoText(now().addSecs(-45));
    awaitTask(Supabase::shared().update<TaskItem>(
        u"tasks"_s, me().token, taskWritesById(copy.id),
        QJsonObject{{u"status"_s, u"in_progress"_s}, {u"started_at"_s, elsewhere}}));
    // The timer already runs on the server, so its start of 45 seconds ago is taken over. Setting
    // the start to the present time would lose those seconds.
    const std::optional<TaskItem> adopted = awaitTask(store().tasks().startTimer(copy, auth()));
    QVERIFY(adopted);
    QCOMPARE(isoDate(adopted->started_at), isoDate(elsewhere));
    QCOMPARE(m_timer->startedAt(), isoDate(elsewhere));
    QVERIFY(!store().lastError());
}

void TaskWritesTest::startRefused()
{
    const TaskItem task = readOnlyTask();
    // A start that the row rules prevent gives no result and no message, while the database error
    // further down is reported.
    QVERIFY(!awaitTask(store().tasks().startTimer(task, auth())));
    QVERIFY(!store().lastError());
    QCOMPARE(serverRow(task.id).status, TaskStatus::notStarted);
    QVERIFY(!m_timer->activeTaskId());

    const TaskItem refused = loadedTask(refusedTitle);
    QVERIFY(!awaitTask(store().tasks().startTimer(refused, auth())));
    QVERIFY(store().lastError().value_or(QString()).startsWith(u"Start timer failed: HTTP 400"_s));
}

void TaskWritesTest::stopEdgeCases()
{
    // Deleted elsewhere: dropped from the lists, the clock ends, no message.
    const TaskItem deleted = loadedRunningTask(u"deleted"_s, 30);
    // The row is removed behind the store's back, so the store and the timer still believe that
    // the task is running.
    awaitTask(Supabase::shared().deleteFrom(u"tasks"_s, me().token, taskWritesById(deleted.id)));
    QVERIFY(!awaitTask(store().tasks().stopTimer(deleted, auth())));
    QVERIFY(store().tasks().tasksByProject().value(m_project.id).isEmpty());
    QVERIFY(!m_timer->activeTaskId());

    // Stopped elsewhere: the row is adopted, no entry.
    const TaskItem stoppedElsewhere = loadedRunningTask(u"stopped elsewhere"_s, 30);
    awaitTask(Supabase::shared().update<TaskItem>(
        u"tasks"_s, me().token, taskWritesById(stoppedElsewhere.id),
        QJsonObject{{u"status"_s, u"completed"_s}, {u"started_at"_s, QJsonValue::Null}}));
    const std::optional<TaskItem> adopted = awaitTask(store().tasks().stopTimer(stoppedElsewhere, auth()));
    // The status set elsewhere is kept. Resetting it to not started, as a normal stop does, would
    // undo the completion.
    QCOMPARE(adopted->status, TaskStatus::completed);
    QVERIFY(serverEntries(stoppedElsewhere.id).isEmpty());

    // In progress without a start: reset without an entry.
    const TaskItem startless =
        loadedTask(u"startless"_s, {{u"status"_s, u"in_progress"_s}, {u"time_spent_seconds"_s, 7}});
    const std::optional<TaskItem> reset = awaitTask(store().tasks().stopTimer(startless, auth()));
    QCOMPARE(reset->status, TaskStatus::notStarted);
    QCOMPARE(reset->time_spent_seconds, qint64(7));
    QVERIFY(serverEntries(startless.id).isEmpty());

    // A start later than this clock: reset with an unchanged total and no entry.
    const TaskItem future = loadedRunningTask(u"future"_s, -20, 40);
    const std::optional<TaskItem> unchanged = awaitTask(store().tasks().stopTimer(future, auth()));
    QCOMPARE(unchanged->status, TaskStatus::notStarted);
    QCOMPARE(unchanged->time_spent_seconds, qint64(40));
    QVERIFY(serverEntries(future.id).isEmpty());
    // One check for the four cases above: none of them counts as an error to show.
    QVERIFY(!store().lastError());
}

void TaskWritesTest::secondStopWhileFirstRuns()
{
    const TaskItem task = loadedRunningTask(u"double click"_s, 50);
    // The first stop is already under way when the second call is made. The second must give up
    // with no result, or the same 50 seconds could be logged twice.
    QCoro::Task<std::optional<TaskItem>> first = store().tasks().stopTimer(task, auth());
    QCoro::Task<std::optional<TaskItem>> second = store().tasks().stopTimer(task, auth());
    QVERIFY(!awaitTask(std::move(second)));
    QVERIFY(awaitTask(std::move(first)));
    QCOMPARE(serverEntries(task.id).size(), 1);
    // The mark for a write in progress has to be removed at the end, or later actions on this task
    // could be taken for repeats.
    QVERIFY(store().tasks().savingTaskIds().isEmpty());
}

void TaskWritesTest::duplicateEntryCountsAsStopped()
{
    const TaskItem task = loadedRunningTask(u"sent twice"_s, 80);
    // The start is read back from the server, so the entry below carries the same start as the run
    // that is about to be stopped.
    const TaskItem row = serverRow(task.id);
    // The entry of this run is stored already, as after a stop whose answer was lost.
    StoreFixture::insertRow<TimeEntry>(me(), u"time_entries"_s,
                                       {{u"task_id"_s, task.id},
                                        {u"project_id"_s, task.project_id},
                                        {u"started_at"_s, *row.started_at},
                                        {u"ended_at"_s, nowText()},
                                        {u"duration_seconds"_s, 80}});

    const std::optional<TaskItem> stopped = awaitTask(store().tasks().stopTimer(task, auth()));
    QVERIFY(stopped);
    QCOMPARE(stopped->status, TaskStatus::notStarted);
    QCOMPARE(serverEntries(task.id).size(), 1);
    // The refused duplicate is not added to the store's entries, although the stop itself counts
    // as done.
    QVERIFY(store().entries().entriesByTask().value(task.id).isEmpty());
    QVERIFY(!store().lastError());
}

void TaskWritesTest::failedEntryRestoresTimer_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QByteArray>("refusal");
    // Both answer HTTP 409; only the code 23505 means the entry is stored already.
    QTest::newRow("foreign key") << qint64(4242) << QByteArray("23503 refused by the test");
    // The message mentions 23505 but the code in front is 23503. Searching the whole text for the
    // number would wrongly take this failure for a duplicate.
    QTest::newRow("message that names 23505")
        << qint64(4343) << QByteArray("23503 refused, unlike 23505 by the test");
}

void TaskWritesTest::failedEntryRestoresTimer()
{
    QFETCH(qint64, seconds);
    QFETCH(QByteArray, refusal);
    refuseEntriesOf(seconds, refusal);
    // The run lasts exactly the duration that the trigger refuses, so the entry made by the stop
    // fails. No other test here logs 4242 or 4343 seconds.
    const TaskItem task = loadedRunningTask(u"refused entry"_s, seconds, 100);
    const TaskItem before = serverRow(task.id);

    QVERIFY(!awaitTask(store().tasks().stopTimer(task, auth())));
    // The stop claims the row before it inserts the entry, so the failure has to be undone on the
    // server too. With 4242 seconds the claim would bring the total to 4342; it must be back at
    // 100, with the old start, so that the time can still be logged later.
    const TaskItem after = serverRow(task.id);
    QCOMPARE(after.status, TaskStatus::inProgress);
    QCOMPARE(isoDate(after.started_at), isoDate(before.started_at));
    QCOMPARE(after.time_spent_seconds, qint64(100));
    QCOMPARE(store().tasks().tasksByProject().value(m_project.id).first(), after);
    // The timer has to be bound to the task again, since the run goes on.
    QCOMPARE(m_timer->activeTaskId().value_or(QString()), task.id);
    QVERIFY2(store().lastError().value_or(QString()).startsWith(u"Stop timer failed: HTTP 409"_s),
             qPrintable(store().lastError().value_or(QString())));
    QVERIFY(serverEntries(task.id).isEmpty());
}

void TaskWritesTest::withoutTokenNothingHappens()
{
    const TaskItem running = loadedRunningTask(u"running"_s, 30);
    const TaskItem idle = loadedTask(u"idle"_s);
    // A new AuthStore has no signed-in user, so the calls below have no token to send and must end
    // without a request or a message.
    AuthStore signedOut;
    QVERIFY(!awaitTask(store().tasks().stopTimer(running, signedOut)));
    QVERIFY(!awaitTask(store().tasks().startTimer(idle, signedOut)));
    awaitTask(store().tasks().setTaskStatus(idle, TaskStatus::completed, signedOut));
    awaitTask(store().tasks().updateTaskCategory(idle, TaskCategory::admin, signedOut));
    awaitTask(store().tasks().deleteTask(idle, signedOut));
    awaitTask(store().tasks().reorderTasks(m_project.id, {idle.id, running.id}, signedOut));
    store().view().setSelectedTaskIds(QSet<QString>{idle.id});
    awaitTask(store().tasks().bulkMoveToProject({idle.id}, m_project.id, signedOut));
    // The selection survives, unlike after a real move, so the user can repeat the action after
    // signing in.
    QCOMPARE(store().view().selectedTaskIds().size(), 1);

    QCOMPARE(serverRow(running.id).status, TaskStatus::inProgress);
    // Compares the whole row, which covers the status, the category and the position that the
    // calls above would have written.
    QCOMPARE(serverRow(idle.id), idle);
    QCOMPARE(store().tasks().tasksByProject().value(m_project.id).size(), 2);
    QVERIFY(!store().lastError());
}

VORNELO_TEST_GUILESS_MAIN(TaskWritesTest)
#include "tst_taskwrites.moc"
