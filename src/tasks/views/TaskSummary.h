#pragma once

#include "records/TaskItem.h"
#include "tasks/views/InspectorContext.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The inspector's line of figures (tracked, earned, billing, entries) with
// the button that starts or stops the task's timer.
class TaskSummary : public QWidget
{
    Q_OBJECT

public:
    TaskSummary(InspectorContext context, QWidget* parent = nullptr);

    void showTask(const TaskItem& task);

    // The value under a caption ("TRACKED", "EARNED", "BILLING", "ENTRIES").
    QString figure(const QString& caption) const;
    QPushButton* timerButton() const { return m_timer; }
    QLabel* runByLabel() const { return m_runBy; }

private:
    void refresh();

    InspectorContext m_context;
    TaskItem m_task;
    QList<QLabel*> m_values;
    QPushButton* m_timer;
    // In place of the button while another member runs the task's timer.
    QLabel* m_runBy;
};
