#pragma once

#include "accounts/SignUpForm.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class AuthStore;
class QLabel;

// One row of a sign-up choice list: its label, and a check in a circle when
// it is the chosen one.
class ChoiceRow : public QAbstractButton
{
    Q_OBJECT

public:
    ChoiceRow(QString value, QString label, QWidget* parent = nullptr);

    const QString& value() const { return m_value; }
    void setChosen(bool chosen);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_value;
    bool m_chosen = false;
};

// What one step of the sign-up wizard shows: its title, its fields or
// choices (written into the answers as the user types or chooses), the
// wizard's message and, on the first two steps, the way back to sign-in.
class SignUpPage : public QWidget
{
    Q_OBJECT

public:
    SignUpPage(int step, Onboarding& answers, AuthStore& auth, QWidget* parent = nullptr);

    int step() const { return m_step; }
    // The interface language the page's texts are in.
    const QString& language() const { return m_language; }
    void setMessage(const std::optional<QString>& message);
    QLabel* messageLine() const { return m_message; }

signals:
    // The user asked to go back to the sign-in screen.
    void signInRequested();
    // A provider button failed with this message.
    void providerFailed(const QString& message);

private:
    QWidget* field(const QString& title, QString Onboarding::*answer, bool secure);
    QWidget* choices(const ChoiceOptions& options, QString Onboarding::*answer);

    int m_step;
    QString m_language;
    Onboarding& m_answers;
    QLabel* m_message;
};
