/*
 * Handles all mouse, key and drag input for a list of painted task cards and turns it into calls
 * on the store. Mouse input goes through a press, an optional drag and a release, sharing
 * m_pressed and m_pressOnTimer; the release hands over to clickPart, which finds the part of the
 * card that was hit. Keys go through takeTaskKey, either from the list itself or from surrounding
 * widgets by way of takeKeyFromAround. The view's height follows the model's row count, and a
 * timer repaints the rows whose tasks are being saved.
 */
#include "tasks/views/TaskListView.h"

#include "store/AppStore.h"
#include "tasks/TaskListModel.h"
#include "tasks/views/TaskDragPreview.h"
#include "tasks/views/TaskRowCard.h"
#include "tasks/views/TaskRowDelegate.h"
#include "tasks/views/TaskRowMenu.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "ui/RowList.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Whether `widget` takes typed text, so that single keys are its own.
bool takesTypedText(const QWidget* widget)
{
    // No focus widget means that the window has the keys, so nothing is being typed.
    if (!widget)
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    if (qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    // Other widgets count as typing targets when they accept input-method text.
    return widget->testAttribute(Qt::WA_InputMethodEnabled);
}

} // namespace

namespace {

QString taskListViewUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

} // namespace

TaskListView::TaskListView(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent)
    : QListView(parent), m_store(store), m_auth(auth), m_model(new TaskListModel(store, auth, timer, this))
{
    setModel(m_model);
    setItemDelegate(new TaskRowDelegate(this));
    setAccessibleName(taskListViewUiText("tasks"));
    setUpRowList(this);
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);

    // Rows are dragged by this view itself (see mouseMoveEvent); drops land on a row, without an indicator.
    setAcceptDrops(true);

    // These signals are the points at which the row count can change; the call at the end of the
    // constructor covers rows the model already holds.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TaskListView::fitHeight);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TaskListView::fitHeight);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TaskListView::fitHeight);

    // A step of 30 degrees every 50 ms makes a full turn in 12 steps, or 600 ms; from 330 the
    // angle wraps to 0.
    m_spinner.setInterval(50);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        m_spinnerAngle = (m_spinnerAngle + 30) % 360;
        for (const QString& id : m_store.tasks().savingTaskIds()) {
            // A saving task need not have a row in this list; a negative row is skipped.
            const int row = m_model->rowOf(id);
            if (row >= 0)
                viewport()->update(visualRect(m_model->index(row)));
        }
    });
    connect(&store.tasks(), &TaskArea::savingTaskIdsChanged, this, &TaskListView::followSaving);
    fitHeight();
}

bool TaskListView::showsKeyboardCursor() const
{
    if (!m_keyboardCursor)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    // isAncestorOf covers the case where the keys come in through takeKeyFromAround while a
    // surrounding widget holds the focus.
    return !focus || focus == this || focus->isAncestorOf(this);
}

std::optional<QString> TaskListView::cursorTaskId() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return taskAt(current).id;
}

int TaskListView::pressedTimerRow() const
{
    // The persistent index follows its row when others are inserted or removed, and turns invalid
    // when its own row goes, which gives -1.
    return m_pressOnTimer && m_pressed.isValid() ? m_pressed.row() : -1;
}

QSize TaskListView::sizeHint() const
{
    return QSize(QListView::sizeHint().width(), m_model->rowCount() * TaskRowCard::rowHeight);
}

QSize TaskListView::minimumSizeHint() const
{
    return QSize(200, sizeHint().height());
}

void TaskListView::fitHeight()
{
    // With every row inside the fixed height, the list has nothing to scroll itself.
    setFixedHeight(m_model->rowCount() * TaskRowCard::rowHeight);
}

void TaskListView::followSaving()
{
    // The timer runs only while something is being saved. It is not started again when active,
    // since that would restart its interval and delay the next step.
    if (m_store.tasks().savingTaskIds().isEmpty())
        m_spinner.stop();
    else if (!m_spinner.isActive())
        m_spinner.start();
}

TaskItem TaskListView::taskAt(const QModelIndex& index) const
{
    // An invalid index yields a default TaskItem, so callers check the index first.
    return index.data(TaskListModel::TaskRole).value<TaskItem>();
}

void TaskListView::mousePressEvent(QMouseEvent* event)
{
    // Cleared before setCurrentIndex, because currentChanged reads it and would otherwise ask the
    // column to scroll on a mouse click.
    m_keyboardCursor = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Another button clears the pressed row, so its release cannot act as a click. The index is
    // persistent because the model may change before the release.
    m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(index) : QPersistentModelIndex();
    m_pressPosition = event->position().toPoint();
    m_pressOnTimer = false;
    if (index.isValid() && event->button() == Qt::LeftButton) {
        setCurrentIndex(index);
        const TaskRowData row = index.data(TaskListModel::RowDataRole).value<TaskRowData>();
        // Hit testing needs the elapsed text too, as the layout is worked out from it together
        // with the row's data and rectangle.
        const auto laid =
            TaskRowCard::layout(visualRect(index), row, index.data(TaskListModel::ElapsedRole).toString());
        m_pressOnTimer = TaskRowCard::partAt(laid, event->position()) == TaskRowCard::Part::timerButton;
        if (m_pressOnTimer)
            viewport()->update(visualRect(index));
    }
    event->accept();
}

void TaskListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_pressed.isValid())
        return;
    // Below the drag distance the press can still become a click: with a distance of 10, a move of
    // 6 and 3 counts 9 and waits, while 6 and 4 starts the drag.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    const QModelIndex pressed = m_pressed;
    // The press is forgotten before the drag starts, so a later release does not click the card
    // and further moves do not start a second drag.
    m_pressed = QPersistentModelIndex();
    m_pressOnTimer = false;
    startRowDrag(pressed);
}

void TaskListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex pressed = m_pressed;
    m_pressed = QPersistentModelIndex();
    m_pressOnTimer = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Repainted after m_pressOnTimer is cleared, so the row no longer shows its timer button as
    // held.
    if (pressed.isValid())
        viewport()->update(visualRect(pressed));
    // A click needs press and release on the same row; the part acted on is the one under the
    // release point.
    if (event->button() == Qt::LeftButton && index.isValid() && index == pressed)
        clickPart(index, event->position());
    event->accept();
}

void TaskListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click is one more click; the card has no double-click action.
    mousePressEvent(event);
}

void TaskListView::clickPart(const QModelIndex& index, const QPointF& position)
{
    const TaskItem task = taskAt(index);
    const TaskRowData row = index.data(TaskListModel::RowDataRole).value<TaskRowData>();
    const auto laid =
        TaskRowCard::layout(visualRect(index), row, index.data(TaskListModel::ElapsedRole).toString());
    switch (TaskRowCard::partAt(laid, position)) {
    case TaskRowCard::Part::checkbox:
        m_store.view().toggleSelection(task.id);
        return;
    case TaskRowCard::Part::statusCircle:
        m_store.tasks().setTaskStatus(task, toggledStatus(task.status), m_auth);
        return;
    case TaskRowCard::Part::timerButton:
        toggleTimer(task);
        return;
    case TaskRowCard::Part::card:
    case TaskRowCard::Part::priceChip:
        openTask(index);
        return;
    }
}

void TaskListView::openTask(const QModelIndex& index)
{
    m_store.view().setSelectedTaskId(taskAt(index).id);
}

void TaskListView::toggleTimer(const TaskItem& task)
{
    // The running check comes first, so a completed task that still shows a running timer can be
    // stopped, though a completed task cannot be started.
    if (showsRunning(task))
        m_store.tasks().stopTimer(task, m_auth);
    else if (task.status != TaskStatus::completed)
        m_store.tasks().startTimer(task, m_auth);
}

bool TaskListView::takeKeyFromAround(QKeyEvent* event, const QWidget* focus)
{
    // The keypad flag is ignored because Enter and the arrows on the keypad carry it. Any other
    // modifier leaves the key to others, so Ctrl+Space works only with the focus on the list.
    if (!isVisible() || (event->modifiers() & ~Qt::KeypadModifier))
        return false;
    if (takesTypedText(focus) || qobject_cast<const QAbstractItemView*>(focus))
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Backspace:
        // A focused button uses these keys for itself, so a press on it must not also open, time
        // or delete the current task.
        if (qobject_cast<const QAbstractButton*>(focus))
            return false;
        return takeTaskKey(event);
    case Qt::Key_Up:
    case Qt::Key_Down:
        return takeTaskKey(event);
    default:
        return false;
    }
}

// Task keys act on the current row and return at once; navigation keys leave the first switch and
// move the cursor below. False means the key was not used and the caller may pass it on.
bool TaskListView::takeTaskKey(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!current.isValid() || modifiers)
            return false;
        openTask(current);
        return true;
    case Qt::Key_Space:
        // Space accepts Ctrl alone as a modifier; Shift+Space, for example, is not taken.
        if (!current.isValid() || (modifiers & ~Qt::ControlModifier))
            return false;
        if (modifiers & Qt::ControlModifier)
            m_store.view().toggleSelection(taskAt(current).id);
        else
            toggleTimer(taskAt(current));
        return true;
    case Qt::Key_Backspace:
        if (!current.isValid() || modifiers)
            return false;
        m_store.tasks().deleteTask(taskAt(current), m_auth);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        break;
    default:
        return false;
    }
    // Set before the cursor moves, because currentChanged emits cursorRectChanged only when this
    // is set.
    m_keyboardCursor = true;
    // Without a current row, any navigation key, even End, goes to the first row. On an empty list
    // the key is taken but moves nothing.
    if (!current.isValid()) {
        if (m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(0));
        return true;
    }
    const auto action = [](int key) {
        switch (key) {
        case Qt::Key_Up:
            return QAbstractItemView::MoveUp;
        case Qt::Key_Down:
            return QAbstractItemView::MoveDown;
        case Qt::Key_Home:
            return QAbstractItemView::MoveHome;
        case Qt::Key_End:
            return QAbstractItemView::MoveEnd;
        case Qt::Key_PageUp:
            return QAbstractItemView::MovePageUp;
        // Page Down is the one key left here, since the first switch lets no others through.
        default:
            return QAbstractItemView::MovePageDown;
        }
    };
    const QModelIndex next = moveCursor(action(event->key()), event->modifiers());
    // At the end of the list the current row stays and currentChanged does not run, so the row is
    // repainted here to show the outline that may just have been turned on.
    if (next.isValid() && next != current)
        setCurrentIndex(next);
    else
        viewport()->update(visualRect(current));
    return true;
}

void TaskListView::keyPressEvent(QKeyEvent* event)
{
    if (takeTaskKey(event))
        return;
    QListView::keyPressEvent(event);
}

void TaskListView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    // The outline depends on where the focus is, so the current row is painted again once the
    // focus leaves.
    if (currentIndex().isValid())
        viewport()->update(visualRect(currentIndex()));
}

void TaskListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // Both the row left and the row entered are repainted, as the cursor's look moves from one to
    // the other.
    if (previous.isValid())
        viewport()->update(visualRect(previous));
    if (current.isValid()) {
        viewport()->update(visualRect(current));
        if (m_keyboardCursor)
            emit cursorRectChanged(visualRect(current));
    }
}

void TaskListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles)
{
    // Every row keeps its height whatever it shows, so a change repaints the
    // changed rows only; QListView would lay out and repaint all of them.
    if (topLeft == bottomRight) {
        // Calls the base of QListView on purpose, passing over QListView's own handling.
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // Rows lie below one another, so the rectangle around the first and last changed rows also
    // covers those between.
    viewport()->update(visualRect(topLeft).united(visualRect(bottomRight)));
}

void TaskListView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key acts on the cursor's row, a secondary click on the row under the pointer; the
    // latter does not move the cursor.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    if (!index.isValid())
        return;
    const TaskItem task = taskAt(index);
    QMenu menu(this);
    menu.setAccessibleName(taskListViewUiText("taskCommands"));
    // The commands hold copies of the id and task, not the index, because rows may change while
    // the menu is open.
    fillTaskRowMenu(
        menu, task, m_store, m_auth, [this, id = task.id] { m_store.view().setSelectedTaskId(id); },
        [this, task] { emit editRequested(task); });
    const QPoint at =
        event->reason() == QContextMenuEvent::Keyboard ? visualRect(index).center() : event->pos();
    menu.exec(viewport()->mapToGlobal(at));
}

void TaskListView::dragEnterEvent(QDragEnterEvent* event)
{
    // This only lets the drag in; dragMoveEvent then asks the model about each position.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TaskListView::dragMoveEvent(QDragMoveEvent* event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    // Row and column -1 with the target as parent is Qt's form for a drop onto an item, not
    // between items.
    if (m_model->canDropMimeData(event->mimeData(), event->dropAction(), -1, -1, target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TaskListView::dropEvent(QDropEvent* event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    if (m_model->dropMimeData(event->mimeData(), event->dropAction(), -1, -1, target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TaskListView::startRowDrag(const QModelIndex& index)
{
    QMimeData* data = m_model->mimeData({index});
    // No data from the model means that this row cannot be dragged.
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    const QPixmap preview = TaskDragPreview::picture(taskAt(index).title, devicePixelRatioF());
    drag->setPixmap(preview);
    // The pixmap's height is in device pixels but the hot spot is in logical ones: 80 pixels at a
    // ratio of 2 are 40 high, so the pointer holds the preview at y 20.
    drag->setHotSpot(QPoint(24, int(preview.height() / preview.devicePixelRatio() / 2)));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

#include "moc_TaskListView.cpp"
