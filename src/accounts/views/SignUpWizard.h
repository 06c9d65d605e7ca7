#pragma once

#include "accounts/SignUpForm.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class AppStore;
class AuthStore;
class LanguagePill;
class QLabel;
class QPushButton;
class QStackedLayout;
class SignUpPage;
class BusySpinner;
class StepArea;
class StepProgress;

// The registration sheet: eight steps (name, e-mail, password, then role,
// what will be tracked, team size, default rate and how the user heard of
// the product), then the account is created. When the backend signs the
// user in at once the answers go straight into the profile row and the sheet
// closes; when it asks for e-mail confirmation first the answers are kept
// under "vornelo.pendingOnboarding" and a success view replaces the steps.
class SignUpWizard : public QDialog
{
    Q_OBJECT

public:
    SignUpWizard(AuthStore& auth, AppStore& store, QWidget* parent = nullptr);

    int step() const { return m_step; }
    const Onboarding& answers() const { return m_answers; }
    std::optional<QString> message() const { return m_err; }
    bool isWorking() const { return m_working; }
    bool isSent() const { return m_sent; }

    SignUpPage* page() const;
    QPushButton* backButton() const { return m_back; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* primaryButton() const { return m_primary; }
    QLabel* counter() const { return m_counter; }
    LanguagePill* languagePill() const { return m_pill; }
    // The success view's button back to the sign-in screen.
    QPushButton* successSignInButton() const { return m_successSignIn; }
    // How full the progress bar is, 0 to 1, once its animation has run.
    qreal progressTarget() const;

    void back();
    void advanceOrFinish();
    void skip();

private:
    void go(int delta);
    void showStep(int step, int direction);
    void setMessage(std::optional<QString> message);
    void setWorking(bool working);
    void retranslate();
    void finish();
    void showSuccess();

    QPointer<AuthStore> m_auth;
    QPointer<AppStore> m_store;
    int m_step = 0;
    Onboarding m_answers;
    std::optional<QString> m_err;
    bool m_working = false;
    bool m_sent = false;

    QStackedLayout* m_views;
    QPushButton* m_back;
    QLabel* m_counter;
    LanguagePill* m_pill;
    StepProgress* m_progress;
    StepArea* m_area;
    QPushButton* m_skip;
    QPushButton* m_primary;
    BusySpinner* m_spinner;
    QLabel* m_successText = nullptr;
    QPushButton* m_successSignIn = nullptr;
};
