/*
 * Adapts two list views to the sidebar's input rules. In the project list, the model's
 * ItemIsSelectable flag separates projects from section titles, and the cursor, mouse and menu
 * handlers test that flag instead of the row's kind. In the rail, moving the current row chooses
 * nothing; a click and the keys both end in projectChosen.
 */
#include "shell/views/SidebarLists.h"

#include "ui/RowList.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

SidebarProjectList::SidebarProjectList(QWidget* parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Titles and projects may differ in height, so the view must ask for the size of each row
    // instead of reusing the first.
    setUniformItemSizes(false);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

QModelIndex SidebarProjectList::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex start = currentIndex();
    QModelIndex next = QListView::moveCursor(cursorAction, modifiers);
    // Past a title to the project beyond it, in the direction the key moves
    // (Home lands on the first row and moves down from it, End on the last and
    // moves up); stay put when no project lies that way.
    const int step = cursorAction == MoveUp || cursorAction == MovePrevious || cursorAction == MovePageUp ||
                             cursorAction == MoveEnd
                         ? -1
                         : 1;
    // With a title at 0, a project at 1, a title at 2 and a project at 3, Down from 1 lands on 2
    // and goes on to 3. Up from 1 lands on 0, runs off the list and stays at 1.
    while (next.isValid() && !(model()->flags(next) & Qt::ItemIsSelectable)) {
        const int row = next.row() + step;
        if (row < 0 || row >= model()->rowCount())
            return start.isValid() && (model()->flags(start) & Qt::ItemIsSelectable) ? start : QModelIndex();
        next = model()->index(row, 0);
    }
    return next;
}

void SidebarProjectList::mousePressEvent(QMouseEvent* event)
{
    // A click beside the projects (a title, the space below) keeps the
    // chosen project; only a Ctrl+click takes it away.
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool beside = !index.isValid() || !(model()->flags(index) & Qt::ItemIsSelectable);
    // Ends here without the base class, whose handling could clear the selection; the focus is
    // therefore set by hand.
    if (beside && !(event->modifiers() & Qt::ControlModifier)) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void SidebarProjectList::contextMenuEvent(QContextMenuEvent* event)
{
    QModelIndex index;
    QPoint position;
    // A mouse request concerns the row under the pointer, which indexAt needs in viewport
    // coordinates. A keyboard request concerns the current row and opens at its centre; with no
    // current row the check below drops it.
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
        position = event->globalPos();
    } else {
        index = currentIndex();
        position = viewport()->mapToGlobal(visualRect(index).center());
    }
    if (!index.isValid() || !(model()->flags(index) & Qt::ItemIsSelectable))
        return;
    emit menuRequested(index, position);
}

SidebarRailList::SidebarRailList(QWidget* parent) : QListView(parent)
{
    setUpRowList(this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setAutoFillBackground(false);
    // Forwards the signal directly, so clicks and keys reach listeners the same way.
    connect(this, &QAbstractItemView::clicked, this, &SidebarRailList::projectChosen);
}

void SidebarRailList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no current row the key goes on to the base class.
        if (currentIndex().isValid()) {
            emit projectChosen(currentIndex());
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

#include "moc_SidebarLists.cpp"
