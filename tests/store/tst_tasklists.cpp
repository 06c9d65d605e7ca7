// The task lists: running task, filter and sort, neighbours, rows re-entering
// the lists and the timer binding that follows every change. No server.
#include "ChangeLog.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "support/TestMain.h"
#include "text/Loc.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Base for the helpers below. They take a task by value, change it and return it, so calls can be
// nested, as in positioned(created(task("old"), ...), 1).
TaskItem task(const QString& id, TaskStatus status = TaskStatus::notStarted)
{
    TaskItem t;
    t.id = id;
    t.project_id = QStringLiteral("p");
    t.title = id;
    t.status = status;
    return t;
}

// Replaces the whole attachments value, so anything put there earlier is lost.
TaskItem positioned(TaskItem t, qint64 position)
{
    t.attachments = TaskAttachments{};
    t.attachments->position = position;
    return t;
}

TaskItem created(TaskItem t, const QString& at)
{
    t.created_at = at;
    return t;
}

TaskItem due(TaskItem t, const QString& day)
{
    t.due_date = day;
    return t;
}

TaskItem titled(TaskItem t, const QString& title)
{
    t.title = title;
    return t;
}

TaskItem prioritised(TaskItem t, TaskPriority priority)
{
    t.priority = priority;
    return t;
}

TaskItem tracked(TaskItem t, qint64 seconds)
{
    t.time_spent_seconds = seconds;
    return t;
}

// A nullopt start gives a task that is in progress without a start time, and unreadable text is
// passed on as it is. The project id lets two running tasks stand in different lists.
TaskItem running(const QString& id, const std::optional<QString>& startedAt,
                 const QString& projectId = QStringLiteral("p"))
{
    TaskItem t = task(id, TaskStatus::inProgress);
    t.project_id = projectId;
    t.started_at = startedAt;
    return t;
}

QStringList idsOf(const QList<TaskItem>& tasks)
{
    QStringList ids;
    for (const TaskItem& t : tasks)
        ids.append(t.id);
    return ids;
}

// A tick the test fires itself.
struct ManualTicks
{
    std::function<void()> onTick;
    // Turns null by itself once the object handed out by source() is destroyed, because a QPointer
    // follows the life of its QObject without owning it.
    QPointer<QObject> handle;

    TimerStore::TickSource source()
    {
        // The lambda keeps a pointer to this struct, so the struct has to outlive the TimerStore
        // that holds the source.
        return [this](std::function<void()> tick) {
            onTick = std::move(tick);
            // The object stands for the running tick. Ownership goes to the caller through the
            // unique_ptr, and the struct keeps just the weak handle.
            auto made = std::make_unique<QObject>();
            handle = made.get();
            return made;
        };
    }
};

} // namespace

// Tests of the task lists held in memory. The tests build their own AppStore, fill it with
// replaceAllTasks or a realtime change, and compare ids in order. Where many cases share one body,
// a data function supplies the rows.
class TaskListsTest : public QObject
{
    Q_OBJECT

private slots:
    // The expected labels and estimate texts are in English, so the language is fixed before the
    // first test runs.
    void initTestCase() { Loc::shared().setLang(QStringLiteral("en")); }

    void filteredSortedTasks_data()
    {
        using Filter = ViewState::TaskFilter;
        using Sort = ViewState::TaskSort;
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<Sort>("sort");
        QTest::addColumn<QList<TaskItem>>("tasks");
        QTest::addColumn<QStringList>("expected");

        // The input order differs from the expected one on purpose. "done1" has position 1,
        // between "at0" and "at2", so its place at the end can come from its status alone.
        const QList<TaskItem> mixed{positioned(task(QStringLiteral("at2")), 2),
                                    positioned(task(QStringLiteral("at0")), 0), task(QStringLiteral("none")),
                                    positioned(task(QStringLiteral("done1"), TaskStatus::completed), 1)};
        QTest::newRow("manual: positions, then none, completed last")
            << Filter::all << Sort::manual << mixed << QStringList{u"at0"_s, u"at2"_s, u"none"_s, u"done1"_s};
        // Both positioned tasks are at 1, so the creation date decides: February comes before
        // January. The same rule orders the tasks without a position, where the undated "bare"
        // comes last.
        QTest::newRow("manual: equal positions newest first")
            << Filter::all << Sort::manual
            << QList<TaskItem>{positioned(created(task(u"old"_s), u"2026-01-01T00:00:00Z"_s), 1),
                               positioned(created(task(u"new"_s), u"2026-02-01T00:00:00Z"_s), 1),
                               task(u"bare"_s), created(task(u"bareNew"_s), u"2026-03-01T00:00:00Z"_s)}
            << QStringList{u"new"_s, u"old"_s, u"bareNew"_s, u"bare"_s};
        QTest::newRow("active drops completed")
            << Filter::active << Sort::manual << mixed << QStringList{u"at0"_s, u"at2"_s, u"none"_s};
        QTest::newRow("done keeps completed")
            << Filter::done << Sort::manual << mixed << QStringList{u"done1"_s};
        // The archived filter gives the same list as the done filter: completed tasks.
        QTest::newRow("archived is done")
            << Filter::archived << Sort::manual << mixed << QStringList{u"done1"_s};
        QTest::newRow("newest first, undated last")
            << Filter::all << Sort::createdDesc
            << QList<TaskItem>{task(u"undated"_s), created(task(u"a"_s), u"2026-01-01T00:00:00Z"_s),
                               created(task(u"b"_s), u"2026-05-01T00:00:00Z"_s)}
            << QStringList{u"b"_s, u"a"_s, u"undated"_s};
        // Tasks built without a priority rank between high and low. "med1" and "med2" are equal
        // and must keep their input order, which needs a stable sort.
        QTest::newRow("priority, stable among equals")
            << Filter::all << Sort::priorityDesc
            << QList<TaskItem>{prioritised(task(u"low"_s), TaskPriority::low), task(u"med1"_s),
                               prioritised(task(u"high"_s), TaskPriority::high), task(u"med2"_s)}
            << QStringList{u"high"_s, u"med1"_s, u"med2"_s, u"low"_s};
        // A missing due date must rank behind even a far one, so it cannot be treated as an early
        // or empty date.
        QTest::newRow("due date, undated after 2030")
            << Filter::all << Sort::dueAsc
            << QList<TaskItem>{task(u"undated"_s), due(task(u"late"_s), u"2030-01-01"_s),
                               due(task(u"soon"_s), u"2026-12-20"_s)}
            << QStringList{u"soon"_s, u"late"_s, u"undated"_s};
        QTest::newRow("most tracked")
            << Filter::all << Sort::trackedDesc
            << QList<TaskItem>{tracked(task(u"few"_s), 60), tracked(task(u"many"_s), 7200),
                               tracked(task(u"some"_s), 600)}
            << QStringList{u"many"_s, u"some"_s, u"few"_s};
        // "Apple" and "apple" count as equal and stay in input order. Their ids, a2 before a1,
        // show that the id does not settle the tie.
        QTest::newRow("alpha ignores case and keeps order of case twins")
            << Filter::all << Sort::alpha
            << QList<TaskItem>{titled(task(u"B"_s), u"Banana"_s), titled(task(u"a2"_s), u"Apple"_s),
                               titled(task(u"a1"_s), u"apple"_s)}
            << QStringList{u"a2"_s, u"a1"_s, u"B"_s};
        // "doneBig" has by far the most tracked time, 99999 seconds, and still comes after "open"
        // with 1 second. Status is compared first and the chosen sort works within the two groups.
        QTest::newRow("all puts completed after open whatever the sort")
            << Filter::all << Sort::trackedDesc
            << QList<TaskItem>{tracked(task(u"open"_s), 1),
                               tracked(task(u"doneBig"_s, TaskStatus::completed), 99999),
                               tracked(task(u"open2"_s), 5)}
            << QStringList{u"open2"_s, u"open"_s, u"doneBig"_s};
    }

    void filteredSortedTasks()
    {
        QFETCH(ViewState::TaskFilter, filter);
        QFETCH(ViewState::TaskSort, sort);
        QFETCH(QList<TaskItem>, tasks);
        QFETCH(QStringList, expected);

        AppStore store;
        store.tasks().replaceAllTasks({{QStringLiteral("p"), tasks}});
        store.view().setTaskFilter(filter);
        store.view().setTaskSort(sort);
        QCOMPARE(idsOf(store.tasks().filteredSortedTasks(QStringLiteral("p"))), expected);
        // A project id without a list gives an empty result and no failure.
        QVERIFY(store.tasks().filteredSortedTasks(QStringLiteral("unknown")).isEmpty());
    }

    void rawValuesAndLabels()
    {
        // Raw values match by exact spelling, including case. "Active" and "createddesc" differ
        // from a real value in case alone and give no result.
        QVERIFY(fromRaw<ViewState::TaskFilter>(u"archived"_s) == ViewState::TaskFilter::archived);
        QVERIFY(!fromRaw<ViewState::TaskFilter>(u"Active"_s));
        QVERIFY(fromRaw<ViewState::TaskSort>(u"createdDesc"_s) == ViewState::TaskSort::createdDesc);
        QVERIFY(!fromRaw<ViewState::TaskSort>(u"createddesc"_s));

        QStringList filters;
        // Comparing the whole list fixes the order of the cases as well as their labels.
        for (ViewState::TaskFilter filter : allCases<ViewState::TaskFilter>())
            filters.append(ViewState::label(filter));
        QCOMPARE(filters, (QStringList{u"All"_s, u"Active"_s, u"Done"_s, u"Archived"_s}));
        QStringList sorts;
        for (ViewState::TaskSort sort : allCases<ViewState::TaskSort>())
            sorts.append(ViewState::label(sort));
        QCOMPARE(sorts, (QStringList{u"Manual order"_s, u"Newest first"_s, u"Priority"_s, u"Due date"_s,
                                     u"Most tracked"_s, u"A to Z"_s}));
    }

    void runningTask_data()
    {
        QTest::addColumn<QList<TaskItem>>("tasks");
        QTest::addColumn<QString>("expected"); // empty: none

        // The winner is in project "q", so the search has to cover the lists of all projects. The
        // two starts are also written with different zone forms, Z and +00:00.
        QTest::newRow("latest start wins")
            << QList<TaskItem>{running(u"nine"_s, u"2026-12-13T09:00:00Z"_s),
                               running(u"ten"_s, u"2026-12-13T10:00:00+00:00"_s, u"q"_s)}
            << u"ten"_s;
        // The text cannot be read as a date and loses even to a start in 2020. A plain text
        // comparison would pick it, since "y" sorts after "2".
        QTest::newRow("unreadable start loses")
            << QList<TaskItem>{running(u"bad"_s, u"yesterday"_s), running(u"ok"_s, u"2020-01-01T00:00:00Z"_s)}
            << u"ok"_s;
        // An empty start is still a start: the task counts as running when nothing better is
        // found. The next row shows that an absent start does not.
        QTest::newRow("unreadable start alone still runs")
            << QList<TaskItem>{running(u"bad"_s, u""_s)} << u"bad"_s;
        QTest::newRow("in progress without start never runs")
            << QList<TaskItem>{running(u"nostart"_s, std::nullopt)} << u""_s;
        // running() sets the status to in progress, so the completed case is built by changing the
        // status afterwards.
        QTest::newRow("completed with a start does not run") << QList<TaskItem>{[] {
            TaskItem t = running(u"c"_s, u"2026-12-13T09:00:00Z"_s);
            t.status = TaskStatus::completed;
            return t;
        }()} << u""_s;
    }

    void runningTask()
    {
        QFETCH(QList<TaskItem>, tasks);
        QFETCH(QString, expected);

        AppStore store;
        // Groups the rows by project, as the store expects them. operator[] creates the list when
        // a project is met for the first time.
        QHash<QString, QList<TaskItem>> lists;
        for (const TaskItem& t : tasks)
            lists[t.project_id].append(t);
        store.tasks().replaceAllTasks(lists);
        const std::optional<TaskItem> found = store.tasks().runningTask();
        // No running task becomes a null string, which QString compares as equal to the empty text
        // in the table.
        QCOMPARE(found ? found->id : QString(), expected);
    }

    void everyAssignmentRebindsTheTimer()
    {
        AppStore store;
        // Declared before the timer, and so destroyed after it, because the timer's tick source
        // points back to this object.
        ManualTicks ticks;
        TimerStore timer(ticks.source());
        store.tasks().setTimerStore(&timer);
        // Created after the timer is attached, so the counts below cover just the later changes.
        QSignalSpy binds(&timer, &TimerStore::activeTaskIdChanged);

        const QHash<QString, QList<TaskItem>> lists{
            {u"p"_s, {running(u"r"_s, u"2026-12-13T09:00:00Z"_s), task(u"idle"_s)}}};
        store.tasks().replaceAllTasks(lists);
        QCOMPARE(timer.activeTaskId().value_or(QString()), QStringLiteral("r"));
        QCOMPARE(binds.count(), 1);

        store.tasks().replaceAllTasks(lists); // unchanged lists still re-bind
        QCOMPARE(binds.count(), 2);

        // task() gives a row that is not started and has no start time. Replacing the running "r"
        // with it leaves nothing to time, so the timer must drop its task and stop ticking.
        store.sync().applyRealtimeChange(
            RealtimeChange::taskUpdated(task(u"r"_s))); // the row came back stopped
        QVERIFY(!timer.activeTaskId());
        QVERIFY(!timer.isTicking());

        // A timer that has gone away is skipped.
        auto gone = std::make_unique<TimerStore>();
        store.tasks().setTimerStore(gone.get());
        // The timer is destroyed while still attached. The next change must not touch it and must
        // still reach the lists and the change log.
        gone.reset();
        const ChangeLog changes{store};
        store.tasks().replaceAllTasks(lists);
        QCOMPARE(changes.names, QStringList{u"tasksByProject"_s});
        QCOMPARE(store.tasks().tasksByProject().value(u"p"_s).size(), 2);
    }

    // The open tasks in order are a, b, c. The completed "done" sits between a and b at position 1
    // and has to be passed over, so the step from a leads to b.
    void neighborTask_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("expected");

        QTest::newRow("next") << u"a"_s << 1 << u"b"_s;
        QTest::newRow("next wraps to first") << u"c"_s << 1 << u"a"_s;
        QTest::newRow("previous wraps to last") << u"a"_s << -1 << u"c"_s;
        // A start that is not among the open tasks has no neighbour, so the first open task is
        // given. The next row steps backwards and still expects "a", not the last task.
        QTest::newRow("completed gives first open") << u"done"_s << 1 << u"a"_s;
        QTest::newRow("unknown gives first open") << u"elsewhere"_s << -1 << u"a"_s;
    }

    void neighborTask()
    {
        QFETCH(QString, from);
        QFETCH(int, direction);
        QFETCH(QString, expected);

        AppStore store;
        store.tasks().replaceAllTasks(
            {{u"p"_s,
              {positioned(task(u"a"_s), 0), positioned(task(u"done"_s, TaskStatus::completed), 1),
               positioned(task(u"b"_s), 2), positioned(task(u"c"_s), 3)}}});
        // This copy has no position, so its place in the order must come from the store's own
        // list.
        TaskItem start =
            task(from, from == QLatin1String("done") ? TaskStatus::completed : TaskStatus::notStarted);
        const std::optional<TaskItem> next = store.tasks().neighborTask(start, direction);
        QVERIFY(next);
        QCOMPARE(next->id, expected);
    }

    // With one open task, wrapping around leads back to that task in both directions. With no open
    // task there is no result, so callers have to test the optional.
    void neighborTaskWithOneOrNoOpenTask()
    {
        AppStore store;
        store.tasks().replaceAllTasks({{u"p"_s, {task(u"only"_s), task(u"done"_s, TaskStatus::completed)}}});
        QCOMPARE(store.tasks().neighborTask(task(u"only"_s), 1)->id, QStringLiteral("only"));
        QCOMPARE(store.tasks().neighborTask(task(u"only"_s), -1)->id, QStringLiteral("only"));
        store.tasks().replaceAllTasks({{u"p"_s, {task(u"done"_s, TaskStatus::completed)}}});
        QVERIFY(!store.tasks().neighborTask(task(u"done"_s, TaskStatus::completed), 1));
    }

    void replaceTask()
    {
        AppStore store;
        store.tasks().replaceAllTasks({{u"p"_s, {task(u"a"_s), task(u"b"_s)}}});

        // A row that is already held is replaced where it stands, so the order of the list stays
        // the same.
        store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(titled(task(u"b"_s), u"renamed"_s)));
        QCOMPARE(idsOf(store.tasks().tasksByProject().value(u"p"_s)), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(store.tasks().tasksByProject().value(u"p"_s).at(1).title, QStringLiteral("renamed"));

        // A row not held before goes to the front of its project's list.
        store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(task(u"new"_s)));
        QCOMPARE(idsOf(store.tasks().tasksByProject().value(u"p"_s)),
                 (QStringList{u"new"_s, u"a"_s, u"b"_s}));

        TaskItem elsewhere = task(u"x"_s);
        elsewhere.project_id = QStringLiteral("q");
        // A project without a list gets one when its first task arrives, and the lists of other
        // projects are left alone.
        store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(elsewhere));
        QCOMPARE(idsOf(store.tasks().tasksByProject().value(u"q"_s)), QStringList{u"x"_s});
        QCOMPARE(store.tasks().tasksByProject().value(u"p"_s).size(), 3);
    }

    // A full reload's tasks with the tasks changed since its read went out
    // laid over them. "b" is held stamped at 10:00, the change comes after
    // the read was sent (but "written before"), and the read holds "a" and
    // the copy of "b" given.
    void reloadKeepsTasksChangedSinceItsReadWentOut_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("readStamp"); // of "b"; none: the read lacks it
        QTest::addColumn<QStringList>("expected");
        // Tells which copy won: "written" is the change held by the store, "read" is the copy from
        // the reload.
        QTest::addColumn<QString>("titleOfB");
        // A task that the read lacks is put in front, giving b, a. In the next two rows the read
        // holds "b", so it keeps its place there, giving a, b.
        QTest::newRow("added since, missing from the read")
            << u"write"_s << QString() << QStringList{u"b"_s, u"a"_s} << u"written"_s;
        QTest::newRow("written since, older in the read")
            << u"write"_s << u"2026-12-16T09:00:00Z"_s << QStringList{u"a"_s, u"b"_s} << u"written"_s;
        // The copy stamped 11:00 is newer than the held change of 10:00, so here the read wins
        // although the change came after the read was sent.
        QTest::newRow("written since, newer in the read")
            << u"write"_s << u"2026-12-16T11:00:00Z"_s << QStringList{u"a"_s, u"b"_s} << u"read"_s;
        // The read still holds the task, and taking that copy over would bring a deleted task
        // back.
        QTest::newRow("deleted since")
            << u"delete"_s << u"2026-12-16T09:00:00Z"_s << QStringList{u"a"_s} << QString();
        // The read went out after the change, so a task missing from it is really gone and must
        // not be kept.
        QTest::newRow("written before the read went out")
            << u"write before"_s << QString() << QStringList{u"a"_s} << QString();
        // The read still lists "b" under its old project. That copy has to go, or the task would
        // show in both "p" and "q".
        QTest::newRow("moved to another project since")
            << u"move"_s << u"2026-12-16T09:00:00Z"_s << QStringList{u"a"_s} << QString();
    }

    void reloadKeepsTasksChangedSinceItsReadWentOut()
    {
        QFETCH(QString, change);
        QFETCH(QString, readStamp);
        QFETCH(QStringList, expected);
        QFETCH(QString, titleOfB);
        AppStore store;
        TaskItem written = titled(task(u"b"_s), u"written"_s);
        written.updated_at = u"2026-12-16T10:00:00Z"_s;
        if (change == u"move")
            written.project_id = u"q"_s;
        // The pass marks the moment the read goes out. It is optional because the table decides
        // whether it is opened before or after the change.
        std::optional<RowDoor::Pass> read;
        if (change != u"write before")
            read.emplace(store.tasks().openPass());
        // In this case "b" was not put into the lists first, so the deletion must be remembered
        // for an id the store does not hold.
        if (change == u"delete")
            store.tasks().removeDeletedTask(written.id);
        else
            store.sync().applyRealtimeChange(RealtimeChange::taskUpdated(written));
        if (!read)
            read.emplace(store.tasks().openPass());

        QList<TaskItem> lists{task(u"a"_s)};
        if (!readStamp.isEmpty()) {
            TaskItem readCopy = titled(task(u"b"_s), u"read"_s);
            readCopy.updated_at = readStamp;
            lists.append(readCopy);
        }
        // Hands over the read together with the pass opened for it, from which the store can tell
        // which changes came later.
        store.tasks().applyReloadedTasks({{u"p"_s, lists}}, *read);
        const QList<TaskItem> shown = store.tasks().tasksByProject().value(u"p"_s);
        QCOMPARE(idsOf(shown), expected);
        if (const qsizetype b = expected.indexOf(u"b"_s); b >= 0)
            QCOMPARE(shown.at(b).title, titleOfB);
        const QStringList inOther = change == u"move" ? QStringList{u"b"_s} : QStringList{};
        QCOMPARE(idsOf(store.tasks().tasksByProject().value(u"q"_s)), inOther);
    }

    // Toggling twice restores the selection, and "keep" shows that other ids are left alone.
    void toggleSelection()
    {
        AppStore store;
        store.view().setSelectedTaskIds(QSet<QString>{u"keep"_s});
        store.view().toggleSelection(u"t"_s);
        QCOMPARE(store.view().selectedTaskIds(), (QSet<QString>{u"keep"_s, u"t"_s}));
        store.view().toggleSelection(u"t"_s);
        QCOMPARE(store.view().selectedTaskIds(), QSet<QString>{u"keep"_s});
    }

    void estimate_data()
    {
        QTest::addColumn<QList<TaskItem>>("tasks");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");

        // Hides the file's own tracked() within this function, because the estimate compares
        // titles and so needs a title that differs from the id.
        const auto tracked = [](const QString& id, const QString& title, qint64 seconds) {
            TaskItem t = titled(task(id), title);
            t.time_spent_seconds = seconds;
            return t;
        };
        const QList<TaskItem> painting{
            tracked(u"a"_s, u"Paint kitchen wall"_s, 3600), tracked(u"b"_s, u"Paint bedroom wall"_s, 7200),
            tracked(u"c"_s, u"Fix garden gate"_s, 1800), tracked(u"d"_s, u"Paint fence"_s, 60)};
        // Matches a and b with 3600 and 7200 seconds. Their median is 5400 seconds, or 1.5h, and
        // p90 is the larger value, 2.0h, without interpolation. "Paint fence" has just 60 seconds
        // and is left out.
        QTest::newRow("two similar, a minute or less left out")
            << painting << u"paint wall"_s << u"~1.5h median (2 similar; p90 2.0h)"_s;
        QTest::newRow("one shared word of three still counts")
            << painting << u"Paint"_s << u"~1.5h median (2 similar; p90 2.0h)"_s;
        // Only "Fix garden gate" matches, and an estimate needs at least two similar tasks.
        QTest::newRow("one similar task gives none") << painting << u"garden gate"_s << QString();
        QTest::newRow("no meaningful word gives none") << painting << u"ab"_s << QString();
        // 1200 and 2400 seconds have a median of 1800 seconds, shown as 30m. The p90 is again the
        // larger value, 40m.
        QTest::newRow("under an hour in minutes")
            << QList<TaskItem>{tracked(u"e"_s, u"Write report draft"_s, 1200),
                               tracked(u"f"_s, u"Write report final"_s, 2400)}
            << u"write report"_s << u"~30m median (2 similar; p90 40m)"_s;
    }

    void estimate()
    {
        QFETCH(QList<TaskItem>, tasks);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        AppStore store;
        store.tasks().replaceAllTasks({{u"p"_s, tasks}});
        const std::optional<TaskArea::Estimate> found = store.tasks().estimate(title);
        // No estimate becomes a null string, equal to the empty expectation in the table.
        QCOMPARE(found ? found->label() : QString(), expected);
    }
};

VORNELO_TEST_GUILESS_MAIN(TaskListsTest)
#include "tst_tasklists.moc"
