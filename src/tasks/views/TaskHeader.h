#pragma once

#include "records/TaskItem.h"
#include "tasks/views/InspectorContext.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class SymbolButton;

// The inspector's header: the link back to the project, the status circle,
// the editable title (saved on Return) and the project's name.
class TaskHeader : public QWidget
{
    Q_OBJECT

public:
    TaskHeader(InspectorContext context, QWidget* parent = nullptr);

    // A task was opened: the title field takes its title.
    void openTask(const TaskItem& task);
    // The shown task's row changed: the title field takes the saved title
    // unless the user is editing it (its text differs from the one shown).
    void showTask(const TaskItem& task);

    SymbolButton* backLink() const { return m_back; }
    SymbolButton* statusToggle() const { return m_status; }
    QLineEdit* titleField() const { return m_title; }
    QString projectLine() const;

private:
    void showProject();

    InspectorContext m_context;
    TaskItem m_task;
    // The task as the title field last showed it, and the text it showed
    // (or the text committed since): a field still holding it is not being edited.
    TaskItem m_seen;
    QString m_titleShown;
    SymbolButton* m_back;
    SymbolButton* m_status;
    QLineEdit* m_title;
    QLabel* m_project;
};
