#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class AuthStore;
class QLabel;
class QToolButton;

// The strip under the toolbar that says what became of the password of a
// remember-me sign-in while it is not stored: that it waits for the keyring,
// or that the keyring could not keep it. Closed by the user, it stays away
// until the store says something new. Hidden, taking no space, otherwise.
class PasswordNoticeBar : public QWidget
{
    Q_OBJECT

public:
    explicit PasswordNoticeBar(AuthStore& auth, QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_text; }
    QToolButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void restyle();

    QPointer<AuthStore> m_auth;
    QLabel* m_mark;
    QLabel* m_text;
    QToolButton* m_close;
    bool m_closed = false;
};
