#pragma once

#include "records/TaskItem.h"
#include "tasks/views/InspectorContext.h"
#include "ui/Card.h"

#include <optional>

class DescriptionAutosave;
class FieldsRow;
class MoneyField;
class QELSegmentedPicker;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The inspector's card of the task's details. Each field writes on its own:
// the description a moment after typing stops, priority and category as
// soon as they are picked, the due date and the hourly rate when submitted.
// Emptying the description or the due date clears it on the server.
class TaskFieldsCard : public Card
{
    Q_OBJECT

public:
    TaskFieldsCard(InspectorContext context, QWidget* parent = nullptr);
    ~TaskFieldsCard() override;

    // A task was opened: every field takes the task's value.
    void openTask(const TaskItem& task);
    // The shown task's row changed: a field the user is not editing takes
    // the saved value; typed values stay. The rate follows the task's price.
    void showTask(const TaskItem& task);

    QPlainTextEdit* descriptionEditor() const { return m_description; }
    QELSegmentedPicker* priorityPicker() const { return m_priority; }
    QELSegmentedPicker* categoryPicker() const { return m_category; }
    QLineEdit* dueDateField() const { return m_dueDate; }
    MoneyField* rateField() const { return m_rate; }
    QLabel* ownPriceNote() const { return m_ownPriceNote; }
    FieldsRow* fieldsRow() const { return m_row; }
    DescriptionAutosave* autosave() const { return m_autosave; }

private:
    void saveRate();
    void showRateField();

    void fillDescription(const TaskItem& task);

    InspectorContext m_context;
    TaskItem m_task;
    // The task as the description last showed it, and the texts shown and
    // last sent: an editor holding one of them is not being edited.
    TaskItem m_seen;
    QString m_descriptionShown;
    std::optional<QString> m_descriptionSent;
    QString m_dueDateShown;
    bool m_filling = false;
    TaskPriority m_draftPriority = TaskPriority::medium;
    DescriptionAutosave* m_autosave;
    QPlainTextEdit* m_description;
    QELSegmentedPicker* m_priority;
    QELSegmentedPicker* m_category;
    QLineEdit* m_dueDate;
    MoneyField* m_rate;
    QLabel* m_rateCaption;
    QLabel* m_ownPriceNote;
    FieldsRow* m_row;
};

// The four captioned fields: in one row when they fit the width, else
// priority and category above due date and rate.
class FieldsRow : public QWidget
{
    Q_OBJECT

public:
    explicit FieldsRow(const QList<QWidget*>& fields, QWidget* parent = nullptr);

    bool isTwoRows() const { return m_twoRows; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void place();
    // The width the four fields need side by side.
    int oneRowWidth() const;

    QList<QWidget*> m_fields;
    bool m_twoRows = false;
};
