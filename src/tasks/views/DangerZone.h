#pragma once

#include "records/TaskItem.h"
#include "tasks/views/InspectorContext.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class SymbolButton;

// The delete action at the foot of the inspector: one press deletes the
// task and closes the inspector, whatever the outcome of the deletion.
class DangerZone : public QWidget
{
    Q_OBJECT

public:
    DangerZone(InspectorContext context, QWidget* parent = nullptr);

    void showTask(const TaskItem& task) { m_task = task; }
    SymbolButton* deleteButton() const { return m_delete; }

private:
    static QCoro::Task<void> deleteTask(AppStore& store, AuthStore& auth, TaskItem task);

    InspectorContext m_context;
    TaskItem m_task;
    SymbolButton* m_delete;
};
