#pragma once

#include "records/TaskItem.h"
#include "tasks/views/InspectorContext.h"

#include <QCoro/QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class SymbolButton;

// The delete action at the foot of the inspector: one press deletes the task
// and closes the inspector, whatever the outcome of the deletion. A task that
// holds other people's hours, or hours on an invoice, asks first, saying whose
// hours would go and how many are billed (which stay, so it cannot go).
class DangerZone : public QWidget
{
    Q_OBJECT

public:
    DangerZone(InspectorContext context, QWidget* parent = nullptr);

    void showTask(const TaskItem& task) { m_task = task; }
    SymbolButton* deleteButton() const { return m_delete; }
    // The question asked before a deletion that reaches beyond the asker's own hours, while it is open.
    QMessageBox* question() const { return m_question; }

private:
    void askToDelete();
    static QCoro::Task<void> deleteTask(AppStore& store, AuthStore& auth, TaskItem task);

    InspectorContext m_context;
    TaskItem m_task;
    SymbolButton* m_delete;
    QPointer<QMessageBox> m_question;
};
