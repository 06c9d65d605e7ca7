#pragma once

#include <QListView>

// The sidebar's full project list: the arrows move between projects and
// skip the section titles, and a secondary click or the menu key asks for
// the project's menu.
class SidebarProjectList : public QListView
{
    Q_OBJECT

public:
    explicit SidebarProjectList(QWidget* parent = nullptr);

signals:
    // The context menu of the project at `index`, to open at `globalPosition`.
    void menuRequested(const QModelIndex& index, const QPoint& globalPosition);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The compact rail of project avatars. Moving with the arrows only moves
// the focus; a click, Return or Space chooses the project.
class SidebarRailList : public QListView
{
    Q_OBJECT

public:
    explicit SidebarRailList(QWidget* parent = nullptr);

signals:
    void projectChosen(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
