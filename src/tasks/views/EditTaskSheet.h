#pragma once

#include "records/TaskItem.h"
#include "tasks/TaskEditing.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class AppStore;
class AuthStore;
class BusySpinner;
class MoneyField;
class QELSegmentedPicker;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal sheet that changes one task's title, priority, due date and
// hourly rate. A task priced otherwise than by the hour shows a note that
// sends the user to the task's own price instead of the rate field.
//
// Save writes the changed text columns and then the price columns that the
// rate asks for; it is disabled while a save runs, so Return pressed twice
// saves once. The sheet closes when the save succeeded; a failed save keeps
// it open with the user's edits and the error under the form. Cancel (or
// Escape) closes it without writing. Opened with open(); the opener may set
// Qt::WA_DeleteOnClose.
class EditTaskSheet : public QDialog
{
    Q_OBJECT

public:
    EditTaskSheet(AppStore& store, AuthStore& auth, TaskItem task, QWidget* parent = nullptr);

    // The task as the backend held it when the sheet was opened or last saved.
    const TaskItem& task() const { return m_task; }
    TaskEdits edits() const;
    bool isSaving() const { return m_saving; }

    QLineEdit* titleField() const { return m_title; }
    QELSegmentedPicker* priorityPicker() const { return m_priority; }
    // None for a task priced otherwise than by the hour.
    MoneyField* rateField() const { return m_rate; }
    QLabel* ownPriceNote() const { return m_ownPriceNote; }
    QLineEdit* dueDateField() const { return m_dueDate; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The text of the last failed save, hidden while there is none.
    QLabel* errorLabel() const { return m_error; }

    // Starts a save when Save is enabled.
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildForm();
    QWidget* buildRateControl();
    // Fills the fields from the task.
    void load();
    void updateSaveButton();
    void setSaving(bool saving);
    QCoro::Task<void> runSave();

    AppStore& m_store;
    AuthStore& m_auth;
    TaskItem m_task;
    bool m_saving = false;

    QLineEdit* m_title = nullptr;
    QELSegmentedPicker* m_priority = nullptr;
    MoneyField* m_rate = nullptr;
    QLabel* m_ownPriceNote = nullptr;
    QLineEdit* m_dueDate = nullptr;
    QPushButton* m_save = nullptr;
    BusySpinner* m_spinner = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_error = nullptr;
};
