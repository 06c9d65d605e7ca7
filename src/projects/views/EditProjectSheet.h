#pragma once

#include "records/Project.h"

#include <QDialog>

class AppStore;
class AuthStore;
class BillingEditor;
class ProjectEditForm;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The modal sheet in which the user changes one project's name,
// description and billing, or archives it. Save writes only what changed;
// Archive sets the status alone and drops the edits. Either closes the
// sheet when it went through; a failure keeps the sheet open with every
// edit and shows why.
//
//     auto* sheet = new EditProjectSheet(project, store, auth, window);
//     sheet->setAttribute(Qt::WA_DeleteOnClose);
//     sheet->open();
class EditProjectSheet : public QDialog
{
    Q_OBJECT

public:
    EditProjectSheet(const Project& project, AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    ProjectEditForm& form() { return *m_form; }

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* descriptionField() const { return m_description; }
    BillingEditor* billingEditor() const { return m_billing; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* archiveButton() const { return m_archive; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The error line as shown; empty when none shows.
    QString errorShown() const;

    static constexpr int sheetWidth = 560;
    static constexpr int sheetHeight = 620;

private:
    QWidget* buildHeader();
    QWidget* buildBody();
    void refresh();

    ProjectEditForm* m_form;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_description = nullptr;
    BillingEditor* m_billing = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_archive = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_busy = nullptr;
    QLabel* m_error = nullptr;
};
