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
    // The shown task's row changed; the typed title stays.
    void showTask(const TaskItem& task);

    SymbolButton* backLink() const { return m_back; }
    SymbolButton* statusToggle() const { return m_status; }
    QLineEdit* titleField() const { return m_title; }
    QString projectLine() const;

private:
    void showProject();

    InspectorContext m_context;
    TaskItem m_task;
    SymbolButton* m_back;
    SymbolButton* m_status;
    QLineEdit* m_title;
    QLabel* m_project;
};
