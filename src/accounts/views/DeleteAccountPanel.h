#pragma once

#include "accounts/AccountDeletion.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AuthStore;
class QLabel;
class QPushButton;
class BusySpinner;

// Deleting one's own account: what deletion means, a second explicit click,
// the deletion with a spinner, and each failure with the way out that fits
// it. The settings embed it idle without a cancel action; the sheet opens it
// at the confirmation step with a Cancel that closes the sheet.
class DeleteAccountPanel : public QWidget
{
    Q_OBJECT

public:
    // `send` carries the deletion request; the application keeps the default.
    DeleteAccountPanel(AuthStore& auth, bool startConfirming, std::function<void()> onCancel = {},
                       AccountDeletion::Send send = AccountDeletion::live, QWidget* parent = nullptr);

    bool isConfirming() const { return m_confirming || m_startConfirming; }
    bool isDeleting() const { return m_deleting; }
    std::optional<AccountDeletion::Outcome> failure() const { return m_failure; }

    QPushButton* deleteAccountButton() const { return m_deleteAccount; }
    QPushButton* deletePermanentlyButton() const { return m_deletePermanently; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* signInAgainButton() const { return m_signInAgain; }
    QLabel* failureLine() const { return m_failureText; }

    void deleteNow();
    void cancel();

signals:
    // A deletion started here has ended, with this outcome.
    void deletionEnded(AccountDeletion::Outcome outcome);

private:
    void refresh();
    void retranslate();

    QPointer<AuthStore> m_auth;
    bool m_startConfirming;
    std::function<void()> m_onCancel;
    AccountDeletion::Send m_send;
    bool m_confirming = false;
    bool m_deleting = false;
    std::optional<AccountDeletion::Outcome> m_failure;

    QLabel* m_warning;
    QWidget* m_failureRow;
    QLabel* m_failureText;
    QPushButton* m_signInAgain;
    QPushButton* m_deleteAccount;
    QPushButton* m_deletePermanently;
    BusySpinner* m_spinner;
    QPushButton* m_cancel;
};

// The panel as a sheet of its own, opened at the confirmation step; Escape
// and Cancel close it, except while a deletion runs.
class DeleteAccountSheet : public QDialog
{
    Q_OBJECT

public:
    explicit DeleteAccountSheet(AuthStore& auth, AccountDeletion::Send send = AccountDeletion::live,
                                QWidget* parent = nullptr);

    DeleteAccountPanel* panel() const { return m_panel; }

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DeleteAccountPanel* m_panel;
};
