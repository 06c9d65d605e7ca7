#pragma once

#include "records/TaskItem.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

class AppStore;
class AuthStore;
class TaskListModel;
class TimerStore;

// The list of a project's tasks: one painted card per task over the list
// model, as tall as its rows (the column around it scrolls). A click on a
// card opens the task; its checkbox, status circle and timer button act on
// the task; a secondary click or the menu key opens the task's commands. A
// row is dragged by its card and dropped on another to go above it.
//
// The list's current row is its one cursor: clicks and every navigation key
// move it, and the task keys act on it: Return opens the task, Space starts
// or stops its timer, Ctrl+Space adds it to the multi-selection or takes it
// out, Backspace deletes it.
class TaskListView : public QListView
{
    Q_OBJECT

public:
    TaskListView(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent = nullptr);

    TaskListModel* taskModel() const { return m_model; }

    // Whether the cursor was last moved with the keyboard and the keys reach
    // the list (it or a widget around it has the focus), so its row shows the
    // focus outline.
    bool showsKeyboardCursor() const;
    // The task under the cursor.
    std::optional<QString> cursorTaskId() const;
    // A key that a widget around the shown list hands on while it or the
    // window has the focus (`focus`, none for the window): the up and down
    // arrows, Return, Space and Backspace without modifiers act as with the
    // focus on the list, unless the focus takes typed text, is a list of its
    // own, or is a button (the arrows alone pass it). False when the key is
    // not the list's.
    bool takeKeyFromAround(QKeyEvent* event, const QWidget* focus);
    // The row whose timer button is held down, or -1.
    int pressedTimerRow() const;
    int spinnerAngle() const { return m_spinnerAngle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The task's edit command was chosen.
    void editRequested(const TaskItem& task);
    // The keyboard cursor moved onto this part of the list (for the column to scroll to).
    void cursorRectChanged(const QRect& rect);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    // The navigation and task keys with the focus on the list; false for any other key.
    bool takeTaskKey(QKeyEvent* event);
    void fitHeight();
    void startRowDrag(const QModelIndex& index);
    void clickPart(const QModelIndex& index, const QPointF& position);
    void openTask(const QModelIndex& index);
    void toggleTimer(const TaskItem& task);
    void followSaving();
    TaskItem taskAt(const QModelIndex& index) const;

    AppStore& m_store;
    AuthStore& m_auth;
    TaskListModel* m_model;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPosition;
    bool m_pressOnTimer = false;
    bool m_keyboardCursor = false;
    QTimer m_spinner;
    int m_spinnerAngle = 0;
};
