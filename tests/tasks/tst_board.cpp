// The task board driven offscreen over a store signed in to vornelo-server:
// choosing a project and a task, filter and sort, the hidden-tasks note and
// the empty state, reordering by drag with the new order on the server, the
// row's checkbox, status circle, timer button and menu, the keyboard, one
// task's change repainting one row, the welcome screen and the narrow layout.
#include "BoardFixture.h"
#include "support/TestMain.h"
#include "tasks/views/HiddenTasksNote.h"
#include "tasks/views/ProjectEmptyState.h"
#include "tasks/views/TaskDetailView.h"
#include "tasks/views/TaskDragPreview.h"
#include "tasks/views/TaskHeader.h"
#include "tasks/views/TaskListControls.h"
#include "tasks/views/TaskRowDelegate.h"
#include "tasks/views/ViewKit.h"
#include "tasks/views/WelcomeScreen.h"
#include "ui/Accessibility.h"
#include "ui/BulkActionBar.h"
#include "ui/CompactLayout.h"

#include <QAccessible>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using Part = TaskRowCard::Part;

namespace {

// Counts the rows it paints.
class CountingDelegate : public TaskRowDelegate
{
public:
    using TaskRowDelegate::TaskRowDelegate;
    // Mutable because paint() is const in the base class and still has to record.
    mutable QStringList painted;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // data() without a role gives the display text, which for a task's row is its title. A row
        // painted twice is listed twice.
        painted.append(index.data().toString());
        TaskRowDelegate::paint(painter, option, index);
    }
};

// Places a task at `position` among its siblings by way of the `attachments` object. An
// `attachments` value already in `fields` would be replaced, so other attachment keys cannot be
// passed through here.
QJsonObject at(qint64 position, QJsonObject fields = {})
{
    fields.insert(u"attachments"_s, QJsonObject{{u"_position"_s, position}});
    return fields;
}

// The stamp `milliseconds` after the whole second `second`, as the server writes stamps.
QString boardStamp(const QDateTime& second, int milliseconds)
{
    // The three digits of zzz and the literal 000 make six: 100 ms becomes ".100000+00:00". The
    // offset is literal text too, so `second` has to be in UTC already.
    return second.addMSecs(milliseconds).toString(u"yyyy-MM-ddTHH:mm:ss.zzz000+00:00"_s);
}

// Sends a drag of `text` onto the row of `taskId` through the list's real drop handling.
bool dropOnRow(BoardFixture& board, const QString& text, const QString& taskId)
{
    // Lives on the stack: sendEvent() returns after the event is handled, so the events below do
    // not outlast the data they point to.
    QMimeData data;
    data.setText(text);
    QWidget* viewport = board.list().viewport();
    // The middle of the row's detail area as currently laid out, so the board must be shown and
    // the row present in the model.
    const QPoint point = board.partOf(taskId, Part::card);
    // A drop follows an enter and a move, as in a real drag, so the list gets the chance to accept
    // or refuse before anything is dropped.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    // A refused move ends the attempt here, as a real drag would not deliver a drop either. The
    // result is therefore false for a refusal at either stage.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

} // namespace

// The server is started once, while init() gives each test function, and each data row of
// filterAndSort(), a newly inserted project. Tests add tasks on the server first and then call
// showBoard(), which loads them into the store and selects the project. Changes made by the board
// reach the server asynchronously, hence the QTRY_ checks wherever a server row is compared after
// a click, key or drop.
class BoardTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_board.reset(); }
    void cleanup() { m_board = BoardFixture(); }

    void selectProjectAndTask();
    void filterAndSort_data();
    void filterAndSort();
    void hiddenTasksAndEmptyProject();
    void reorderByDrag();
    void reorderKeepsAnotherDevicesSteps();
    void dragPreviewStaysOnOneLine();
    void rowControls();
    void rowMenu();
    void keyboard();
    void assistiveToolsOpenARow();
    void oneChangeRepaintsOneRow();
    void welcomeScreen();
    void narrowLayout();
    void hostedPages();
    void shownProjectCountsTotalsLeftAtZero();

private:
    BoardFixture m_board;
};

void BoardTest::selectProjectAndTask()
{
    m_board.addTask(u"First"_s, at(0));
    const TaskItem second = m_board.addTask(u"Second"_s, at(1));
    m_board.addTask(u"Third"_s, at(2));
    m_board.showBoard();
    QCOMPARE(m_board.column().currentPage(), m_board.column().projectColumn());
    QCOMPARE(m_board.shownTitles(), (QStringList{u"First"_s, u"Second"_s, u"Third"_s}));

    m_board.clickRow(second.id, Part::card);
    QCOMPARE(m_board.store().view().selectedTaskId(), std::optional<QString>(second.id));
    QCOMPARE(m_board.column().currentPage(), m_board.column().inspector());
    TaskHeader* header = m_board.column().inspector()->header();
    QCOMPARE(header->titleField()->text(), u"Second"_s);
    // The header shows the project's name in capitals, while the link back keeps it as written.
    QCOMPARE(header->projectLine(), u"WORK"_s);
    QCOMPARE(header->backLink()->text(), u"Back to Work"_s);

    QTest::mouseClick(header->backLink(), Qt::LeftButton);
    QVERIFY(!m_board.store().view().selectedTaskId());
    QCOMPARE(m_board.column().currentPage(), m_board.column().projectColumn());

    // A task of another project is no reason for the inspector.
    const Project other = StoreFixture::insertProject(m_board.me(), u"Other"_s);
    const TaskItem elsewhere = StoreFixture::insertTask(m_board.me(), other.id, u"Elsewhere"_s);
    // The store has to know the other project's task before it is selected; otherwise the check
    // below would pass merely because the id is unknown.
    m_board.reload();
    m_board.store().view().setSelectedTaskId(elsewhere.id);
    QCOMPARE(m_board.column().currentPage(), m_board.column().projectColumn());
}

void BoardTest::filterAndSort_data()
{
    // `filter` and `sort` are indexes into the filter pills and the sort menu's actions, so the
    // rows depend on the order in which the controls offer them.
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("sort");
    QTest::addColumn<QStringList>("titles");
    // Alpha: low, due 20th, 100 s; beta: high, done, due 10th, 5000 s; Gamma: medium, 300 s; Delta: high, 60
    // s.
    QTest::newRow("all, manual: done last")
        << 0 << 0 << QStringList{u"Alpha"_s, u"Gamma"_s, u"Delta"_s, u"beta"_s};
    // By creation the offsets are Delta 2400 ms, Gamma 1300 ms, beta 200 ms and Alpha 100 ms. beta
    // would come before Alpha, but as a completed task it goes last.
    QTest::newRow("all, newest first")
        << 0 << 1 << QStringList{u"Delta"_s, u"Gamma"_s, u"Alpha"_s, u"beta"_s};
    // High, medium, low: Delta, Gamma, Alpha. beta is high as well and still goes last.
    QTest::newRow("all, priority") << 0 << 2 << QStringList{u"Delta"_s, u"Gamma"_s, u"Alpha"_s, u"beta"_s};
    // Tasks without a due date keep the store's order (newest first) among themselves.
    QTest::newRow("all, due date") << 0 << 3 << QStringList{u"Alpha"_s, u"Delta"_s, u"Gamma"_s, u"beta"_s};
    // 300 s, 100 s, 60 s; beta's 5000 s do not lift it above the open tasks.
    QTest::newRow("all, most tracked")
        << 0 << 4 << QStringList{u"Gamma"_s, u"Alpha"_s, u"Delta"_s, u"beta"_s};
    // The filter drops beta altogether instead of moving it to the end.
    QTest::newRow("active, A to Z") << 1 << 5 << QStringList{u"Alpha"_s, u"Delta"_s, u"Gamma"_s};
    QTest::newRow("done") << 2 << 0 << QStringList{u"beta"_s};
    QTest::newRow("archived") << 3 << 0 << QStringList{u"beta"_s};
}

void BoardTest::filterAndSort()
{
    QFETCH(int, filter);
    QFETCH(int, sort);
    QFETCH(QStringList, titles);
    // Made one after another, Alpha and beta within a second, Gamma and Delta each a second later.
    const QDateTime second = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 10, Qt::UTC);
    // The base is a whole second ten seconds back, so even the latest stamp, Delta's at 2.4 s
    // after it, lies in the past. Alpha and beta differ by 100 ms within one second, which a
    // comparison of whole seconds would miss.
    m_board.addTask(u"Alpha"_s, at(0, {{u"priority"_s, u"low"_s},
                                       {u"due_date"_s, u"2026-12-20"_s},
                                       {u"time_spent_seconds"_s, 100},
                                       {u"created_at"_s, boardStamp(second, 100)}}));
    m_board.addTask(u"beta"_s, at(1, {{u"priority"_s, u"high"_s},
                                      {u"status"_s, u"completed"_s},
                                      {u"due_date"_s, u"2026-12-10"_s},
                                      {u"time_spent_seconds"_s, 5000},
                                      {u"created_at"_s, boardStamp(second, 200)}}));
    // Sent without a priority or a due date, so its place in those two orders rests on how a row
    // without them is treated.
    m_board.addTask(u"Gamma"_s,
                    at(2, {{u"time_spent_seconds"_s, 300}, {u"created_at"_s, boardStamp(second, 1300)}}));
    m_board.addTask(u"Delta"_s, at(3, {{u"priority"_s, u"high"_s},
                                       {u"time_spent_seconds"_s, 60},
                                       {u"created_at"_s, boardStamp(second, 2400)}}));
    m_board.showBoard();

    TaskListControls* controls = m_board.column().projectColumn()->controls();
    QTest::mouseClick(controls->filterPills().at(filter), Qt::LeftButton);
    controls->sortMenu()->actions().at(sort)->trigger();
    QCOMPARE(m_board.shownTitles(), titles);
    // Exactly the clicked pill is checked, so choosing one filter also has to release the one
    // before.
    for (qsizetype i = 0; i < controls->filterPills().size(); ++i)
        QCOMPARE(controls->filterPills().at(i)->isChecked(), i == filter);
    QCOMPARE(controls->sortButton()->text(), controls->sortMenu()->actions().at(sort)->text());
}

void BoardTest::hiddenTasksAndEmptyProject()
{
    m_board.addTask(u"One"_s);
    m_board.showBoard();
    ProjectColumn* projectColumn = m_board.column().projectColumn();
    TaskListControls* controls = projectColumn->controls();

    // The third pill is Done. The only task is open, so the list has nothing to show although the
    // project is not empty.
    QTest::mouseClick(controls->filterPills().at(2), Qt::LeftButton);
    QCOMPARE(projectColumn->shownListArea(), projectColumn->hiddenNote());
    QCOMPARE(projectColumn->hiddenNote()->sentence(), u"1 task hidden by the \"Done\" filter."_s);
    m_board.addTask(u"Two"_s);
    // The second task was written straight to the server, so the store learns of it here. The note
    // has to count again without another click, and change from "1 task" to "2 tasks".
    m_board.reload();
    QCOMPARE(projectColumn->hiddenNote()->sentence(), u"2 tasks hidden by the \"Done\" filter."_s);
    QTest::mouseClick(projectColumn->hiddenNote()->showAllButton(), Qt::LeftButton);
    QCOMPARE(m_board.store().view().taskFilter(), ViewState::TaskFilter::all);
    QCOMPARE(projectColumn->shownListArea(), static_cast<QWidget*>(projectColumn->list()));

    // A project without tasks shows its empty state under any filter.
    const Project empty = StoreFixture::insertProject(m_board.me(), u"100% % done"_s);
    m_board.reload();
    m_board.store().view().setTaskFilter(ViewState::TaskFilter::done);
    m_board.store().view().setSelectedProjectId(empty.id);
    QCOMPARE(projectColumn->shownListArea(), projectColumn->emptyState());
    // The percent signs in the name have to come out as they went in, not be taken for
    // placeholders when the title is put together.
    QCOMPARE(projectColumn->emptyState()->titleText(), u"100% % done is empty"_s);
    // Capture is not offered by default, so the button starts hidden; the call below brings it out
    // before it is clicked.
    QVERIFY(projectColumn->emptyState()->captureButton()->isHidden());
    m_board.column().setCaptureOffered(true);
    QSignalSpy capture(&m_board.column(), &DetailView::captureRequested);
    QTest::mouseClick(projectColumn->emptyState()->captureButton(), Qt::LeftButton);
    QCOMPARE(capture.size(), 1);
}

void BoardTest::reorderByDrag()
{
    QStringList ids;
    for (const QString& title : {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}) {
        // The number of ids so far is the next position, so "a" to "e" get 0 to 4.
        QJsonObject fields = at(ids.size());
        if (title == u"b"_s)
            fields.insert(u"status"_s, u"completed"_s);
        ids.append(m_board.addTask(title, fields).id);
    }
    // Reads the positions back in the order the tasks were made, "a" to "e", whatever order the
    // list shows. {1, 4, 2, 0, 3} thus means d, a, c, e, b.
    const auto serverPositions = [&] {
        QList<std::optional<qint64>> positions;
        for (const QString& id : ids)
            positions.append(m_board.serverRow(id).attachments->position);
        return positions;
    };
    m_board.showBoard();
    m_board.store().view().setTaskSort(ViewState::TaskSort::alpha);
    // "b" comes last in spite of its letter because it is completed.
    QCOMPARE(m_board.shownTitles(), (QStringList{u"a"_s, u"c"_s, u"d"_s, u"e"_s, u"b"_s}));

    // Onto itself: refused, nothing changes.
    QVERIFY(!dropOnRow(m_board, ids.at(2), ids.at(2)));
    QCOMPARE(m_board.store().view().taskSort(), ViewState::TaskSort::alpha);

    // The third shown onto the first: it lands above it, in the manual order.
    QVERIFY(dropOnRow(m_board, ids.at(3), ids.at(0)));
    QCOMPARE(m_board.store().view().taskSort(), ViewState::TaskSort::manual);
    QCOMPARE(m_board.column().projectColumn()->controls()->sortButton()->text(), u"Manual order"_s);
    using Positions = QList<std::optional<qint64>>;
    // The list showed a, c, d, e, b. With "d" dropped onto "a" it becomes d, a, c, e, b, numbered
    // from 0: a is 1, b is 4, c is 2, d is 0 and e is 3. The alphabetical order on screen at the
    // drop is thus what gets written as the manual one.
    QTRY_COMPARE(serverPositions(), (Positions{1, 4, 2, 0, 3}));
    QTRY_COMPARE(m_board.shownTitles(), (QStringList{u"d"_s, u"a"_s, u"c"_s, u"e"_s, u"b"_s}));

    // Under a filter only the shown tasks are ordered: the done one keeps its place.
    m_board.store().view().setTaskFilter(ViewState::TaskFilter::active);
    QVERIFY(dropOnRow(m_board, ids.at(4), ids.at(0)));
    // The active tasks stood as d, a, c, e in places 0 to 3. "e" dropped onto "a" makes them d, e,
    // a, c in the same places, and "b" stays at 4.
    QTRY_COMPARE(serverPositions(), (Positions{2, 4, 3, 0, 1}));
    QTRY_COMPARE(m_board.shownTitles(), (QStringList{u"d"_s, u"e"_s, u"a"_s, u"c"_s}));
}

void BoardTest::reorderKeepsAnotherDevicesSteps()
{
    QStringList ids;
    for (const QString& title : {u"a"_s, u"b"_s, u"c"_s})
        ids.append(m_board.addTask(title, at(ids.size())).id);
    m_board.showBoard();
    m_board.store().view().setTaskSort(ViewState::TaskSort::manual);
    QVERIFY(dropOnRow(m_board, ids.at(2), ids.at(0)));
    QTRY_COMPARE(m_board.shownTitles(), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
    // Waits for this reorder to be stored before the other device writes. A late write of the row
    // could otherwise land on top of that device's step and blur what is being checked.
    QTRY_COMPARE(m_board.serverRow(ids.at(0)).attachments->position, 1);

    // Another device adds a step to "a" while this one holds the row without it.
    const QJsonArray steps{
        QJsonObject{{u"id"_s, u"PHONE"_s}, {u"title"_s, u"From the phone"_s}, {u"done"_s, false}}};
    // The position is repeated because the whole `attachments` object is sent. Nothing is reloaded
    // afterwards, so the store still holds "a" without the step when the next drag begins.
    awaitTask(Supabase::shared().update<TaskItem>(
        u"tasks"_s, m_board.me().token, {{u"id"_s, u"eq."_s + ids.at(0)}},
        QJsonObject{{u"attachments"_s, QJsonObject{{u"_position"_s, 1}, {u"_subtasks"_s, steps}}}}));

    // The next reorder moves "a" and keeps that step.
    QVERIFY(dropOnRow(m_board, ids.at(0), ids.at(2)));
    // From c, a, b the drop gives a, c, b, so "a" goes to 0 and "c" to 1. Once the new position is
    // on the server, the row read next shows what that same reorder did to the steps.
    QTRY_COMPARE(m_board.serverRow(ids.at(0)).attachments->position, 0);
    const TaskAttachments stored = *m_board.serverRow(ids.at(0)).attachments;
    QCOMPARE(stored.subtasks, (QList<Subtask>{{u"PHONE"_s, u"From the phone"_s, false}}));
    QTRY_COMPARE(m_board.serverRow(ids.at(2)).attachments->position, 1);
}

void BoardTest::dragPreviewStaysOnOneLine()
{
    const QString longTitle = QString(u"A very long task title that goes on "_s).repeated(6);
    TaskDragPreview shortOne(u"Short"_s);
    TaskDragPreview longOne(longTitle);
    // The same height as a one-word title means the long one has not wrapped.
    QCOMPARE(longOne.sizeHint().height(), shortOne.sizeHint().height());
    QVERIFY(longOne.sizeHint().width() <= TaskDragPreview::maximumWidth);
    // Below the limit the width follows the text, so a short title does not get a preview of full
    // width.
    QVERIFY(shortOne.sizeHint().width() < longOne.sizeHint().width());
    QVERIFY(!TaskDragPreview::picture(longTitle, 2.0).isNull());
}

void BoardTest::rowControls()
{
    const TaskItem task = m_board.addTask(u"Work on it"_s);
    m_board.showBoard();
    BulkActionBar* bar = m_board.column().projectColumn()->bulkBar();

    m_board.clickRow(task.id, Part::checkbox);
    // The checkbox puts the task into the multi-selection, which is separate from the single
    // selected task that opens the inspector.
    QCOMPARE(m_board.store().view().selectedTaskIds(), QSet<QString>{task.id});
    QVERIFY(!m_board.store().view().selectedTaskId());
    QVERIFY(bar->countText().startsWith(u"1"_s));
    m_board.clickRow(task.id, Part::checkbox);
    QVERIFY(m_board.store().view().selectedTaskIds().isEmpty());

    m_board.clickRow(task.id, Part::timerButton);
    QTRY_COMPARE(m_board.serverRow(task.id).status, TaskStatus::inProgress);
    // The server having the new status does not mean the model has it yet, so the row is waited
    // for on its own before its elapsed text is read.
    QTRY_VERIFY(m_board.model().index(0).data(TaskListModel::RowDataRole).value<TaskRowData>().running);
    QVERIFY(!m_board.model().index(0).data(TaskListModel::ElapsedRole).toString().isEmpty());

    // The circle of a running task completes it; the store stops the timer first.
    m_board.clickRow(task.id, Part::statusCircle);
    QTRY_COMPARE(m_board.serverRow(task.id).status, TaskStatus::completed);
    // A completed task with `started_at` still set would count as having a timer; stopping it
    // first clears the stamp.
    QVERIFY(!m_board.serverRow(task.id).started_at);
    // The next click goes by the state the row shows, so the model has to show the task as
    // completed before the circle is clicked again.
    QTRY_VERIFY(m_board.model().index(0).data(TaskListModel::RowDataRole).value<TaskRowData>().completed);
    // Reopening takes the task back to not started; its earlier timer does not resume.
    m_board.clickRow(task.id, Part::statusCircle);
    QTRY_COMPARE(m_board.serverRow(task.id).status, TaskStatus::notStarted);
}

void BoardTest::rowMenu()
{
    const TaskItem task = m_board.addTask(u"Menu task"_s);
    const TaskItem other = m_board.addTask(u"Other task"_s);
    m_board.showBoard();
    TaskListView& list = m_board.list();
    // Returns a function for chooseInPopup() to call when it wants the menu opened. `id` is copied
    // into it because it outlives this call's parameter; the position is worked out at opening
    // time, when the row may have moved.
    const auto openMenu = [&](const QString& id) {
        return [&list, this, id] {
            const QPoint point = m_board.partOf(id, Part::card);
            QContextMenuEvent event(QContextMenuEvent::Mouse, point, list.viewport()->mapToGlobal(point));
            QCoreApplication::sendEvent(list.viewport(), &event);
        };
    };

    const QStringList offered = chooseInPopup(openMenu(task.id), QString());
    QCOMPARE(offered, (QStringList{u"Open details"_s, u"Edit."_s, u"Start timer"_s, u"Mark done"_s,
                                   u"Factureer deze taak"_s, u"Factureer dit project"_s, u"Delete"_s}));

    QSignalSpy edit(&m_board.column(), &DetailView::editTaskRequested);
    chooseInPopup(openMenu(task.id), u"Edit."_s);
    QCOMPARE(edit.size(), 1);
    // The signal carries the task itself, not just its id, as its first argument.
    QCOMPARE(edit.first().first().value<TaskItem>().id, task.id);

    chooseInPopup(openMenu(task.id), u"Mark done"_s);
    QTRY_COMPARE(m_board.serverRow(task.id).status, TaskStatus::completed);
    // The entry's wording follows the row's state, which may lag behind the server, so the menu is
    // opened again until it offers the way back.
    QTRY_VERIFY(chooseInPopup(openMenu(task.id), QString()).contains(u"Mark not done"_s));

    // With this task among others in the multi-selection, one entry invoices them all.
    m_board.store().view().setSelectedTaskIds({task.id, other.id});
    // The count in the label comes from the selection. While several tasks are selected, the entry
    // for a single one gives way to it.
    const QStringList many = chooseInPopup(openMenu(task.id), u"Factureer 2 geselecteerde taken"_s);
    QVERIFY(!many.contains(u"Factureer deze taak"_s));
    const std::optional<ViewState::InvoiceContext>& pending = m_board.store().view().pendingInvoiceContext();
    QVERIFY(pending && pending->taskIds);
    // Compared as sets, since the selection is a set and gives the ids no fixed order.
    QCOMPARE(QSet<QString>(pending->taskIds->cbegin(), pending->taskIds->cend()),
             (QSet<QString>{task.id, other.id}));

    chooseInPopup(openMenu(other.id), u"Delete"_s);
    // The task has to be gone from the server as well as from the list, while the other one stays.
    QTRY_VERIFY(!m_board.serverHas(other.id));
    QTRY_COMPARE(m_board.shownTitles(), QStringList{u"Menu task"_s});
}

void BoardTest::keyboard()
{
    m_board.addTask(u"First"_s, at(0));
    const TaskItem second = m_board.addTask(u"Second"_s, at(1));
    m_board.showBoard();
    TaskListView& list = m_board.list();
    list.setFocus();
    // There are two rows, so the cursor ends on "Second", the last one.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.currentIndex().row(), 1);
    QVERIFY(list.showsKeyboardCursor());

    // Control+Space marks the row for bulk actions, plain Space starts its timer and Return opens
    // it. All three act on the current row, so they must not move the cursor between them.
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(m_board.store().view().selectedTaskIds(), QSet<QString>{second.id});
    QTest::keyClick(&list, Qt::Key_Space);
    QTRY_COMPARE(m_board.serverRow(second.id).status, TaskStatus::inProgress);
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(m_board.store().view().selectedTaskId(), std::optional<QString>(second.id));

    // Every control of the board has a name for assistive technology.
    for (QWidget* widget : m_board.column().findChildren<QAbstractButton*>()) {
        // Visibility is judged relative to the column, so buttons on pages not shown now are
        // skipped. Either an accessible name or a text of its own will do; a failure reports the
        // class of the button.
        if (widget->isVisibleTo(&m_board.column()))
            QVERIFY2(!widget->accessibleName().isEmpty() ||
                         !static_cast<QAbstractButton*>(widget)->text().isEmpty(),
                     widget->metaObject()->className());
    }
}

// An assistive tool reads a task's row by its title, and its press opens the
// task as a click or Return does, right after the press has returned.
void BoardTest::assistiveToolsOpenARow()
{
    Accessibility::install();
    m_board.addTask(u"First"_s, at(0));
    const TaskItem second = m_board.addTask(u"Second"_s, at(1));
    m_board.showBoard();
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(&m_board.list());
    // One child for each task: the rows are exposed directly beneath the list.
    QTRY_COMPARE(rows->childCount(), 2);
    QAccessibleInterface* row = rows->child(1);
    QCOMPARE(row->role(), QAccessible::ListItem);
    QCOMPARE(row->text(QAccessible::Name), u"Second"_s);
    // Child and index have to agree both ways, or a tool that walks from a row to its list would
    // lose its place.
    QCOMPARE(rows->indexOfChild(row), 1);
    QVERIFY(row->actionInterface());
    QCOMPARE(row->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press has returned without opening anything. The task opens on a later turn of the event
    // loop, which QTRY_COMPARE below keeps running.
    QVERIFY(!m_board.store().view().selectedTaskId());
    QTRY_COMPARE(m_board.store().view().selectedTaskId(), std::optional<QString>(second.id));
    // The timer is not touched.
    QCOMPARE(m_board.serverRow(second.id).status, TaskStatus::notStarted);
}

void BoardTest::oneChangeRepaintsOneRow()
{
    QStringList ids;
    for (int i = 0; i < 12; ++i)
        ids.append(m_board.addTask(u"Task %1"_s.arg(i), at(i)).id);
    m_board.showBoard(QSize(1000, 900));
    // The list does not take ownership of a delegate, so its parent is what deletes this one.
    auto* counting = new CountingDelegate(&m_board.list());
    m_board.list().setItemDelegate(counting);
    m_board.list().viewport()->repaint();
    // Shows that the counting delegate is really in use; otherwise an empty list of paints further
    // down would prove nothing.
    QTRY_VERIFY(!counting->painted.isEmpty());
    // Another device renames one task; its row arrives through the store.
    const QList<TaskItem> changed = awaitTask(
        Supabase::shared().update<TaskItem>(u"tasks"_s, m_board.me().token, {{u"id"_s, u"eq."_s + ids.at(3)}},
                                            QJsonObject{{u"title"_s, u"Renamed"_s}}));
    // Counted from here: paints still pending from showing the board come first.
    QCoreApplication::processEvents();
    // From here on `painted` holds just what the change itself causes.
    counting->painted.clear();
    QSignalSpy rows(&m_board.model(), &QAbstractItemModel::dataChanged);
    // Feeds the row the server returned straight into the store as a live change, so the result
    // does not depend on when a message would arrive.
    m_board.store().sync().applyRealtimeChange(RealtimeChange::taskUpdated(changed.first()));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(0).value<QModelIndex>().row(), 3);
    // The whole list is compared, so a neighbour painted along with row 3 would show up as an
    // extra title.
    QTRY_COMPARE(counting->painted, QStringList{u"Renamed"_s});
}

void BoardTest::welcomeScreen()
{
    m_board.showBoard();
    // The fixture's project is there: the returning form, no tiles.
    m_board.store().view().setSelectedProjectId(std::nullopt);
    WelcomeScreen* welcome = m_board.column().welcomeScreen();
    // The welcome screen sits inside the current page, so it is looked for among the page's
    // children.
    QCOMPARE(m_board.column().currentPage()->findChild<WelcomeScreen*>(), welcome);
    QVERIFY(!welcome->isFirstRun());
    QCOMPARE(welcome->titleText(), u"Pick a project to dive in"_s);
    QVERIFY(!welcome->captureButton()->isVisibleTo(welcome));
    m_board.column().setCaptureOffered(true);
    QVERIFY(welcome->captureButton()->isVisibleTo(welcome));
    m_board.column().setCaptureOffered(false);
    // An id that no loaded project has counts as no project: the column stays on the welcome
    // screen.
    m_board.store().view().setSelectedProjectId(u"not-loaded"_s);
    QCOMPARE(m_board.column().currentPage()->findChild<WelcomeScreen*>(), welcome);

    // Empties the store's projects without touching the server. The same screen has to switch to
    // its first-run form by itself.
    m_board.store().account().replaceProjects({});
    QVERIFY(welcome->isFirstRun());
    QCOMPARE(welcome->titleText(), u"Welcome to Vornelo"_s);
    QStringList titles;
    for (OnboardingTile* tile : welcome->tiles())
        titles.append(tile->title());
    QCOMPARE(titles, (QStringList{u"Dictate a project"_s, u"Paste a brief"_s, u"Import from Calendar"_s}));
    // Only the brief is offered until the capture and calendar sheets are connected.
    QVERIFY(welcome->tiles().at(0)->isHidden() && welcome->tiles().at(2)->isHidden());
    // The two switches are separate: capture governs the first tile, the calendar import the
    // third.
    m_board.column().setCaptureOffered(true);
    m_board.column().setCalendarImportOffered(true);
    QVERIFY(!welcome->tiles().at(0)->isHidden() && !welcome->tiles().at(2)->isHidden());
    QSignalSpy capture(&m_board.column(), &DetailView::captureRequested);
    QSignalSpy brief(&m_board.column(), &DetailView::projectBriefRequested);
    QSignalSpy calendar(&m_board.column(), &DetailView::calendarImportRequested);
    QTest::mouseClick(welcome->tiles().at(1), Qt::LeftButton);
    QCOMPARE(brief.size(), 1);
    // The middle tile asks for a brief and nothing else, though all three are now offered.
    QCOMPARE(capture.size() + calendar.size(), 0);
    // The selection is still the unknown id: neither emptying the projects nor the click has
    // cleared it.
    QCOMPARE(m_board.store().view().selectedProjectId(), std::optional<QString>(u"not-loaded"_s));
}

void BoardTest::narrowLayout()
{
    const TaskItem task = m_board.addTask(u"Wide or narrow"_s);
    m_board.showBoard();
    m_board.store().view().setSelectedTaskId(task.id);
    // One pixel below the limit; 880 further down is the first width that counts as wide.
    m_board.column().resize(879, 700);
    QTRY_VERIFY(m_board.column().isCompact());
    // The inspector has to learn of the change too, since it lays itself out by it, and in the
    // narrow form it takes the column's full width.
    QVERIFY(isCompactLayout(m_board.column().inspector()));
    QCOMPARE(m_board.column().inspector()->width(), 879);
    m_board.column().resize(880, 700);
    QTRY_VERIFY(!m_board.column().isCompact());
    QVERIFY(!isCompactLayout(m_board.column().inspector()));
}

void BoardTest::hostedPages()
{
    m_board.showBoard();
    // Made without a parent and handed to the column as its earnings page. The same widget, not a
    // copy, has to become the current page.
    auto* earnings = new QLabel(u"earnings page"_s);
    m_board.column().setPageWidget(DetailRoute::Page::earnings, earnings);
    m_board.store().view().setSidebarSelection(ViewState::SidebarSelection::earnings());
    QCOMPARE(m_board.column().currentPage(), static_cast<QWidget*>(earnings));
    m_board.store().view().setSidebarSelection(ViewState::SidebarSelection::trips(m_board.project().id));
    // The project's id travels with the route, so the trips page can tell whose trips to show. No
    // page widget is set for it here, so just the route is checked.
    QCOMPARE(m_board.column().route().tripsProjectId, std::optional<QString>(m_board.project().id));
    m_board.store().view().setSidebarSelection(ViewState::SidebarSelection::project());
    QCOMPARE(m_board.column().currentPage(), m_board.column().projectColumn());
}

// Time another program wrote through the row interface, without a total:
// showing the project counts it into the task's total.
void BoardTest::shownProjectCountsTotalsLeftAtZero()
{
    const TaskItem books = m_board.addTask(u"Books"_s);
    StoreFixture::insertEntry(m_board.me(), books, QDateTime::currentDateTimeUtc().addDays(-200), 5400);
    m_board.showBoard();
    // value() gives a default when the project or its first task is not there, so this can be
    // polled while the store is still changing.
    const auto shownTotal = [&] {
        return m_board.store()
            .tasks()
            .tasksByProject()
            .value(m_board.project().id)
            .value(0)
            .time_spent_seconds;
    };
    QTRY_COMPARE(shownTotal(), 5400);
    // Compared at once, without waiting: by the time the store shows the total, the server's row
    // has to hold it as well.
    QCOMPARE(m_board.serverRow(books.id).time_spent_seconds, 5400);
}

// Registers the class as "BoardTest", the name given on the command line to run it, with a
// QApplication because the board is made of widgets.
VORNELO_TEST_MAIN(BoardTest)
#include "tst_board.moc"
