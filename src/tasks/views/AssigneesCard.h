#pragma once

#include "records/TaskItem.h"
#include "tasks/views/InspectorContext.h"
#include "ui/Card.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class SymbolButton;

// A row of items side by side, `spacing` apart; it never wraps onto a second line.
class WrappingHStack : public QWidget
{
    Q_OBJECT

public:
    WrappingHStack(int spacing, int lineSpacing, QWidget* parent = nullptr);

    void clear();
    void addItem(QWidget* item);
    int itemCount() const;

private:
    QHBoxLayout* m_row;
};

// One assignee: an avatar with the e-mail's first letter, the e-mail and a remove button.
class AssigneeChip : public QWidget
{
    Q_OBJECT

public:
    explicit AssigneeChip(const TaskAssignee& assignee, QWidget* parent = nullptr);

    const TaskAssignee& assignee() const { return m_assignee; }
    SymbolButton* removeButton() const { return m_remove; }

signals:
    void removeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TaskAssignee m_assignee;
    SymbolButton* m_remove;
};

// The inspector's card of the people assigned to the task: chips for the
// assignees and a menu of the project team's members not yet assigned.
// Changes apply to the list as the backend holds it when they are written.
class AssigneesCard : public Card
{
    Q_OBJECT

public:
    AssigneesCard(InspectorContext context, QWidget* parent = nullptr);

    void showTask(const TaskItem& task);

    // The header's note, empty while it shows the menu or nothing.
    QString headerNote() const;
    QPushButton* addMemberButton() const { return m_addButton; }
    QMenu* addMemberMenu() const { return m_addMenu; }
    QList<AssigneeChip*> chips() const;
    QLabel* nobodyNote() const { return m_nobody; }

private:
    void refresh();

    InspectorContext m_context;
    TaskItem m_task;
    QLabel* m_note;
    QPushButton* m_addButton;
    QMenu* m_addMenu;
    WrappingHStack* m_chips;
    QLabel* m_nobody;
};
