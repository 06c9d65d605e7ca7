#pragma once

#include "records/TaskItem.h"
#include "tasks/views/InspectorContext.h"
#include "ui/Card.h"

#include <QHash>
#include <QPointer>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class SymbolButton;

// One step of a task: its check button, its title (double-click or F2 to
// rename in place, Return to store) and its remove button.
class SubtaskRow : public QWidget
{
    Q_OBJECT

public:
    explicit SubtaskRow(const Subtask& subtask, QWidget* parent = nullptr);

    void setSubtask(const Subtask& subtask);
    const Subtask& subtask() const { return m_subtask; }
    bool isEditing() const { return m_editing; }
    void startEditing();

    SymbolButton* checkButton() const { return m_check; }
    SymbolButton* removeButton() const { return m_remove; }
    QLabel* titleLabel() const { return m_title; }
    QLineEdit* titleEditor() const { return m_editor; }

signals:
    void toggled();
    void removed();
    void renamed(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSubtask();

    Subtask m_subtask;
    bool m_editing = false;
    SymbolButton* m_check;
    QLabel* m_title;
    QLineEdit* m_editor;
    SymbolButton* m_remove;
};

// The field under the steps that adds one: Return adds the trimmed text.
class AddSubtaskField : public QWidget
{
    Q_OBJECT

public:
    explicit AddSubtaskField(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }

signals:
    void added(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_field;
};

// The inspector's checklist of the task's steps. Every change is applied to
// the steps as the backend holds them, so a change made on another device
// in the meantime is kept.
class SubtasksCard : public Card
{
    Q_OBJECT

public:
    SubtasksCard(InspectorContext context, QWidget* parent = nullptr);

    void showTask(const TaskItem& task);

    QString heading() const;
    QList<SubtaskRow*> rows() const;
    AddSubtaskField* addField() const { return m_add; }
    QLabel* emptyNote() const { return m_empty; }

private:
    InspectorContext m_context;
    TaskItem m_task;
    QLabel* m_heading;
    QLabel* m_empty;
    QVBoxLayout* m_rowLayout;
    QList<QPointer<SubtaskRow>> m_rows;
    AddSubtaskField* m_add;
};
