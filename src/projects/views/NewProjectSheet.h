#pragma once

#include <QDialog>

class AppStore;
class AuthStore;
class BillingEditor;
class NewProjectForm;
class QELDropdown;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// The modal sheet in which the user creates a project: its name, an
// optional description, the owner (the user alone or one of the user's
// teams) and the billing. Return or the create button creates it; the
// button is off while the write runs, so pressing twice makes one project.
// A created project is selected and the sheet closes; a failure keeps the
// sheet open with every input and shows why.
//
//     auto* sheet = new NewProjectSheet(store, auth, window);
//     sheet->setAttribute(Qt::WA_DeleteOnClose);
//     sheet->open();
class NewProjectSheet : public QDialog
{
    Q_OBJECT

public:
    NewProjectSheet(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    NewProjectForm& form() { return *m_form; }

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* descriptionField() const { return m_description; }
    // Shown only while the user has teams.
    QELDropdown* ownerPicker() const { return m_owner; }
    BillingEditor* billingEditor() const { return m_billing; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The error line as shown; empty when none shows.
    QString errorShown() const;

    static constexpr int sheetWidth = 580;
    static constexpr int sheetHeight = 660;

private:
    QWidget* buildHeader();
    QWidget* buildBody();
    void refreshTeams();
    void refresh();

    AppStore& m_store;
    NewProjectForm* m_form;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_description = nullptr;
    QWidget* m_ownerBlock = nullptr;
    QELDropdown* m_owner = nullptr;
    BillingEditor* m_billing = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_busy = nullptr;
    QLabel* m_error = nullptr;
};
