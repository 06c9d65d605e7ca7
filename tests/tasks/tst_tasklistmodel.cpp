// The task list model following the store without a server: a change of one
// task tells of that row only and moves it where the task now belongs,
// arrivals and departures insert and remove
// rows, a new order moves rows without a reset, the selection, the
// multi-selection and the saving marks touch their own rows, the timer's
// tick touches the running rows, and a drop on a row asks for the new order.
#include "TaskSamples.h"
#include "accounts/AuthStore.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "tasks/TaskListModel.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The rows of every dataChanged signal, as "first-last".
QStringList changedRows(const QSignalSpy& spy)
{
    // Arguments 0 and 1 of dataChanged are the first and the last index. One signal over rows 0
    // and 1 gives "0-1", two separate ones give "0-0" and "1-1", so comparing the list checks how
    // many signals came, in which order and how far each reached.
    QStringList rows;
    for (const QList<QVariant>& signal : spy)
        rows.append(QStringLiteral("%1-%2")
                        .arg(signal.at(0).value<QModelIndex>().row())
                        .arg(signal.at(1).value<QModelIndex>().row()));
    return rows;
}

QStringList shownIds(const TaskListModel& model)
{
    QStringList ids;
    for (const TaskItem& task : model.tasks())
        ids.append(task.id);
    return ids;
}

// The order of the whole list sorted afresh.
QStringList sortedIds(const AppStore& store)
{
    // The store filters and sorts with its present view settings, without the model. That makes
    // this the measure for a model that moved, inserted or removed single rows.
    QStringList ids;
    for (const TaskItem& task : store.tasks().filteredSortedTasks(u"p"_s))
        ids.append(task.id);
    return ids;
}

// The position lives inside the optional attachments, so these have to be created before it can be
// set.
TaskItem positioned(const QString& id, qint64 position)
{
    TaskItem t = TaskSamples::task(id);
    t.attachments = TaskAttachments{};
    t.attachments->position = position;
    return t;
}

} // namespace

// Each test starts from five tasks, a to e, on rows 0 to 4 of project p. It changes the store or
// the view settings and then reads the model's signals through QSignalSpy. A spy counts from the
// moment it is made, so set-up that must not be counted comes before the spies, and
// changed.clear() starts a new count between two steps of one test.
class TaskListModelTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneChangedTaskTellsOfItsRowOnly();
    void oneChangeMovesItsRow_data();
    void oneChangeMovesItsRow();
    void oneChangeUnderFilterRemovesAndInserts();
    void arrivalsAndDeparturesInsertAndRemove();
    void newOrderMovesRows();
    void filterThatChangesMembersResets();
    void selectionTouchesItsRows();
    void tickTouchesRunningRows();
    void rowDataFollowsTheStore();
    void dropsOnRows_data();
    void dropsOnRows();

private:
    // Position and row are the same number at the start, which is where the row numbers in the
    // tests come from: c has position 2 and stands on row 2.
    QList<TaskItem> fiveTasks() const
    {
        return {positioned(u"a"_s, 0), positioned(u"b"_s, 1), positioned(u"c"_s, 2), positioned(u"d"_s, 3),
                positioned(u"e"_s, 4)};
    }

    // Held in an optional and in pointers so that init() can build a new set for every test and
    // cleanup() can choose the order in which they go.
    std::optional<TestClock> m_clock;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<AuthStore> m_auth;
    std::unique_ptr<TimerStore> m_timer;
    std::unique_ptr<TaskListModel> m_model;
};

// Runs before every test and every data row. The clock comes first, so the stores are built at the
// fixed time of 09:00 UTC. The project and its tasks are in the store before the model is made and
// pointed at p, so the model starts with its five rows and the spies see none of the loading.
void TaskListModelTest::init()
{
    m_clock.emplace(QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC));
    m_store = std::make_unique<AppStore>();
    m_auth = std::make_unique<AuthStore>();
    m_timer = std::make_unique<TimerStore>();
    // Joins the two stores: tickTouchesRunningRows applies a change to the task store and expects
    // the timer to know the running task.
    m_store->tasks().setTimerStore(m_timer.get());
    m_store->account().replaceProjects({TaskSamples::project(u"p"_s)});
    m_store->tasks().replaceAllTasks({{u"p"_s, fiveTasks()}});
    m_model = std::make_unique<TaskListModel>(*m_store, *m_auth, *m_timer);
    m_model->setProjectId(u"p"_s);
}

// The model goes first because it was built on references to the three stores. The clock goes
// last, so the others are torn down while it is still set.
void TaskListModelTest::cleanup()
{
    m_model.reset();
    m_timer.reset();
    m_store.reset();
    m_auth.reset();
    m_clock.reset();
}

void TaskListModelTest::oneChangedTaskTellsOfItsRowOnly()
{
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy moved(m_model.get(), &QAbstractItemModel::layoutChanged);
    TaskItem c = positioned(u"c"_s, 2);
    // Id and position equal those of the stored task, so the row has no reason to move.
    c.title = u"renamed"_s;
    m_store->sync().applyRealtimeChange(RealtimeChange::taskUpdated(c));
    QCOMPARE(changedRows(changed), QStringList{u"2-2"_s});
    QCOMPARE(reset.size(), 0);
    QCOMPARE(moved.size(), 0);
    QCOMPARE(m_model->index(2).data().toString(), u"renamed"_s);

    // The same row again changes nothing.
    changed.clear();
    m_store->sync().applyRealtimeChange(RealtimeChange::taskUpdated(c));
    QVERIFY(changed.isEmpty());
}

// The position and priority columns are the values the task gets; from is its row before the
// change and to its row afterwards.
void TaskListModelTest::oneChangeMovesItsRow_data()
{
    QTest::addColumn<ViewState::TaskSort>("sort");
    QTest::addColumn<QString>("id");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<TaskPriority>("priority");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to"); // -1: the row stays
    const auto manual = ViewState::TaskSort::manual;
    const auto priority = ViewState::TaskSort::priorityDesc;
    // Position -1 comes before a's 0, so c goes to row 0. In the next row, 9 comes after e's 4, so
    // b goes to row 4.
    QTest::newRow("up to the top") << manual << u"c"_s << qint64(-1) << TaskPriority::medium << 2 << 0;
    QTest::newRow("down to the end") << manual << u"b"_s << qint64(9) << TaskPriority::medium << 1 << 4;
    // Level with d: the project's order puts b first.
    QTest::newRow("down past one, level with the next")
        << manual << u"b"_s << qint64(3) << TaskPriority::medium << 1 << 2;
    // The priority changes but plays no part in the manual order: the row has to be told of, not
    // moved.
    QTest::newRow("stays, another value") << manual << u"d"_s << qint64(3) << TaskPriority::high << 3 << -1;
    // Equal priorities keep the project's order: a raised task leads, a lowered one trails.
    QTest::newRow("raised") << priority << u"d"_s << qint64(3) << TaskPriority::high << 3 << 0;
    QTest::newRow("lowered") << priority << u"b"_s << qint64(1) << TaskPriority::low << 1 << 4;
}

void TaskListModelTest::oneChangeMovesItsRow()
{
    QFETCH(ViewState::TaskSort, sort);
    QFETCH(QString, id);
    QFETCH(qint64, position);
    QFETCH(TaskPriority, priority);
    QFETCH(int, from);
    QFETCH(int, to);
    // The sort is set before the spies are made, so its own signals are not counted. The check
    // after it makes sure that the task starts on the expected row.
    m_store->view().setTaskSort(sort);
    QCOMPARE(m_model->rowOf(id), from);

    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy moved(m_model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy laidOut(m_model.get(), &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    TaskItem task = positioned(id, position);
    task.priority = priority;
    m_store->sync().applyRealtimeChange(RealtimeChange::taskUpdated(task));

    // dataChanged has to carry the row the task ends up on: for b moving from row 1 to 4 the
    // expected text is "4-4", not "1-1".
    const int now = to < 0 ? from : to;
    QCOMPARE(changedRows(changed), QStringList{u"%1-%1"_s.arg(now)});
    QCOMPARE(moved.size(), to < 0 ? 0 : 1);
    if (to >= 0) {
        // Argument 1 of rowsMoved is the row the move starts from. The signal's own destination
        // would read 5 for a move from row 1 down to row 4, since Qt counts it before the row is
        // taken out; rowOf gives the final row instead.
        QCOMPARE(moved.first().at(1).toInt(), from);
        QCOMPARE(m_model->rowOf(id), to);
    }
    QCOMPARE(laidOut.size(), 0);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(shownIds(*m_model), sortedIds(*m_store));
    QCOMPARE(m_model->index(now).data(TaskListModel::TaskRole).value<TaskItem>(), task);
}

void TaskListModelTest::oneChangeUnderFilterRemovesAndInserts()
{
    // All five tasks pass this filter, so the rows are still 0 to 4 when the spies start.
    m_store->view().setTaskFilter(ViewState::TaskFilter::active);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy listChanged(m_model.get(), &TaskListModel::listChanged);
    TaskItem c = positioned(u"c"_s, 2);
    // A completed task fails the active filter. Row 2 goes, and d moves up from row 3 to 2.
    c.status = TaskStatus::completed;
    m_store->sync().applyRealtimeChange(RealtimeChange::taskUpdated(c));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 2);
    QCOMPARE(m_model->rowOf(u"d"_s), 2);
    QCOMPARE(shownIds(*m_model), sortedIds(*m_store));

    // The task passes the filter again and returns to its place by position, between b and d,
    // which pushes e back to row 4.
    c.status = TaskStatus::notStarted;
    m_store->sync().applyRealtimeChange(RealtimeChange::taskUpdated(c));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 2);
    QCOMPARE(shownIds(*m_model), sortedIds(*m_store));
    QCOMPARE(m_model->rowOf(u"e"_s), 4);
    QCOMPARE(reset.size(), 0);
    // One for the removal and one for the insertion.
    QCOMPARE(listChanged.size(), 2);
}

void TaskListModelTest::arrivalsAndDeparturesInsertAndRemove()
{
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy listChanged(m_model.get(), &TaskListModel::listChanged);
    // An update for an id the store doesn't hold counts as an arrival. Position 5 follows e's 4,
    // so f gets row 5.
    m_store->sync().applyRealtimeChange(RealtimeChange::taskUpdated(positioned(u"f"_s, 5)));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 5);
    m_store->tasks().removeDeletedTask(u"b"_s);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 1);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(listChanged.size(), 2);
    QCOMPARE(shownIds(*m_model), (QStringList{u"a"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}));
}

// Replacing the whole list is told as one layoutChanged, where a single changed task is told as
// rowsMoved.
void TaskListModelTest::newOrderMovesRows()
{
    QSignalSpy moved(m_model.get(), &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    // The last row, which is e. Views hold such indexes for their selection, and a reset would
    // make this one invalid.
    const QPersistentModelIndex held = m_model->index(4);
    // The spies are already watching, so this switch and the replacement below may give one
    // layoutChanged between them.
    m_store->view().setTaskSort(ViewState::TaskSort::alpha);
    QList<TaskItem> reversed;
    for (const QString& id : {u"e"_s, u"d"_s, u"c"_s, u"b"_s, u"a"_s}) {
        TaskItem t = positioned(id, 0);
        // The titles become "A" for e and "Za" to "Zd" for the others, and all positions are 0, so
        // it is the title that brings e to the top.
        t.title = id == u"e"_s ? u"A"_s : u"Z"_s + id;
        reversed.append(t);
    }
    m_store->tasks().replaceAllTasks({{u"p"_s, reversed}});
    QCOMPARE(moved.size(), 1);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(shownIds(*m_model).first(), u"e"_s);
    // A row the view holds follows its task.
    QCOMPARE(held.row(), 0);
}

void TaskListModelTest::filterThatChangesMembersResets()
{
    TaskItem done = positioned(u"b"_s, 1);
    done.status = TaskStatus::completed;
    // Applied before the spies are made. With b as the one completed task, the done filter takes
    // the list from five rows to one, and that is told as a single reset.
    m_store->sync().applyRealtimeChange(RealtimeChange::taskUpdated(done));
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy listChanged(m_model.get(), &TaskListModel::listChanged);
    m_store->view().setTaskFilter(ViewState::TaskFilter::done);
    QCOMPARE(shownIds(*m_model), QStringList{u"b"_s});
    // Counts the project's tasks whether or not the filter shows them.
    QCOMPARE(m_model->projectTaskCount(), 5);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(listChanged.size(), 1);
}

void TaskListModelTest::selectionTouchesItsRows()
{
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_store->view().setSelectedTaskId(u"b"_s);
    QCOMPARE(changedRows(changed), QStringList{u"1-1"_s});
    changed.clear();
    // Both the row that loses the selection and the row that gains it are told of, in two signals
    // because they don't touch.
    m_store->view().setSelectedTaskId(u"d"_s);
    QCOMPARE(changedRows(changed), (QStringList{u"1-1"_s, u"3-3"_s}));
    QVERIFY(m_model->index(3).data(TaskListModel::RowDataRole).value<TaskRowData>().selected);

    changed.clear();
    // Neighbouring rows are joined into one signal, "0-1".
    m_store->view().setSelectedTaskIds({u"a"_s, u"b"_s});
    QCOMPARE(changedRows(changed), QStringList{u"0-1"_s});
    changed.clear();
    // Adds e to the multi-selection; a and b stay in it, so their rows are not told of again.
    m_store->view().toggleSelection(u"e"_s);
    QCOMPARE(changedRows(changed), QStringList{u"4-4"_s});
    QVERIFY(m_model->index(4).data(TaskListModel::RowDataRole).value<TaskRowData>().bulkSelected);
}

void TaskListModelTest::tickTouchesRunningRows()
{
    TaskItem running = positioned(u"c"_s, 2);
    running.status = TaskStatus::inProgress;
    // One minute before the clock's 09:00. With the 60 seconds already spent this makes 120
    // seconds, shown as "2:00".
    running.started_at = u"2026-12-13T08:59:00Z"_s;
    running.time_spent_seconds = 60;
    m_store->sync().applyRealtimeChange(RealtimeChange::taskUpdated(running));
    QCOMPARE(m_timer->activeTaskId(), std::optional<QString>(u"c"_s));
    QCOMPARE(m_model->index(2).data(TaskListModel::ElapsedRole).toString(), u"2:00"_s);
    QVERIFY(m_model->index(1).data(TaskListModel::ElapsedRole).toString().isEmpty());

    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    // Sent by hand, so the test needs no real second to pass.
    emit m_timer->tickNowChanged();
    QCOMPARE(changedRows(changed), QStringList{u"2-2"_s});
}

void TaskListModelTest::rowDataFollowsTheStore()
{
    Profile profile;
    profile.id = u"me"_s;
    profile.currency = u"EUR"_s;
    profile.default_hourly_rate = 50;
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_store->setProfile(profile);
    // The price of every row follows the profile.
    QCOMPARE(changedRows(changed), QStringList{u"0-4"_s});
    const TaskRowData row = m_model->index(0).data(TaskListModel::RowDataRole).value<TaskRowData>();
    QVERIFY(!row.price.custom);
    QVERIFY(row.price.text.endsWith(u"/h"_s));
    // No time entries yet, so there is nothing that could be on an invoice.
    QCOMPARE(row.invoice.text, u"GEEN TIJD"_s);

    changed.clear();
    TimeEntry entry;
    entry.id = u"e1"_s;
    entry.task_id = u"d"_s;
    entry.duration_seconds = 3600;
    // One hour on d and nothing billed: the chip of row 3 alone goes from no time to open.
    m_store->entries().replaceAllEntries({{u"d"_s, {entry}}}, {});
    QCOMPARE(changedRows(changed), QStringList{u"3-3"_s});
    QCOMPARE(m_model->index(3).data(TaskListModel::RowDataRole).value<TaskRowData>().invoice.text, u"OPEN"_s);

    TaskItem fixed = positioned(u"a"_s, 0);
    fixed.billing = Billing{};
    // A fixed amount counts as the task's own price. It also decides the chip: a still has no time
    // entries, yet it no longer reads "GEEN TIJD".
    fixed.billing->model = BillingModel::fixed;
    fixed.billing->amount = 500;
    m_store->sync().applyRealtimeChange(RealtimeChange::taskUpdated(fixed));
    const TaskRowData own = m_model->index(0).data(TaskListModel::RowDataRole).value<TaskRowData>();
    QVERIFY(own.price.custom);
    QCOMPARE(own.invoice.text, u"VAST"_s);
}

void TaskListModelTest::dropsOnRows_data()
{
    QTest::addColumn<QString>("draggedId");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("accepted");
    // Two drops are refused: a task onto itself and an empty text. Whether the text is the id of a
    // known task is not checked here, so foreign words are accepted.
    QTest::newRow("third onto first") << u"c"_s << 0 << true;
    QTest::newRow("onto itself") << u"c"_s << 2 << false;
    QTest::newRow("nothing") << QString() << 1 << false;
    QTest::newRow("text from elsewhere") << u"some words"_s << 1 << true;
}

void TaskListModelTest::dropsOnRows()
{
    QFETCH(QString, draggedId);
    QFETCH(int, target);
    QFETCH(bool, accepted);
    // Starts away from the manual order, so that the switch made by an accepted drop can be seen.
    m_store->view().setTaskSort(ViewState::TaskSort::priorityDesc);
    QMimeData data;
    data.setText(draggedId);
    // Row and column -1 with a valid parent is how Qt describes a drop on an item. The next check
    // asks for a drop between rows, with no parent, and that is refused for every text.
    QCOMPARE(m_model->canDropMimeData(&data, Qt::CopyAction, -1, -1, m_model->index(target)), accepted);
    QVERIFY(!m_model->canDropMimeData(&data, Qt::CopyAction, 0, 0, QModelIndex()));
    QCOMPARE(m_model->dropMimeData(&data, Qt::CopyAction, -1, -1, m_model->index(target)), accepted);
    // A drop switches to the manual order before anything is written; a refused one changes nothing.
    QCOMPARE(m_store->view().taskSort(),
             accepted ? ViewState::TaskSort::manual : ViewState::TaskSort::priorityDesc);
    // The caller owns what mimeData returns. Row 1 still holds b even after c was dropped onto a,
    // so the drop itself has not yet reordered the rows.
    const std::unique_ptr<QMimeData> dragged(m_model->mimeData({m_model->index(1)}));
    QCOMPARE(dragged->text(), u"b"_s);
}

VORNELO_TEST_GUILESS_MAIN(TaskListModelTest)
#include "tst_tasklistmodel.moc"
