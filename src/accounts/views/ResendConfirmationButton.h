#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class AuthStore;
class QLabel;
class QPushButton;
class QTimer;
class BusySpinner;

// Asks the backend to send the sign-up confirmation e-mail again, shows a
// success or failure line under itself, and after a send (or a refusal for
// sending too often) waits 60 seconds before it sends again, counting the
// seconds down in its label. The seconds are read from Clock::now().
class ResendConfirmationButton : public QWidget
{
    Q_OBJECT

public:
    ResendConfirmationButton(AuthStore& auth, QString email, QWidget* parent = nullptr);

    QString email() const { return m_email; }
    // Seconds until the next send is allowed; 0 when it is allowed now.
    int secondsLeft() const;
    bool isBusy() const { return m_busy; }
    QPushButton* button() const { return m_button; }
    std::optional<QString> info() const { return m_info; }
    std::optional<QString> error() const { return m_error; }

    static constexpr int cooldownSeconds = 60;

    // One attempt; does nothing for a blank address, while busy or while the countdown runs.
    void send();

private:
    void refresh();
    void startCooldown();

    QPointer<AuthStore> m_auth;
    QString m_email;
    std::optional<QDateTime> m_allowedAt;
    bool m_busy = false;
    std::optional<QString> m_info;
    std::optional<QString> m_error;
    BusySpinner* m_spinner;
    QPushButton* m_button;
    QLabel* m_infoLine;
    QLabel* m_errorLine;
    QTimer* m_tick;
};
