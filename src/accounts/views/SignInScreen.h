#pragma once

#include "accounts/views/AuthBackdrop.h"
#include "accounts/views/SignUpWizard.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

class AppStore;
class AuthField;
class AuthStore;
class LanguagePill;
class LogoTile;
class ProviderButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class ResendConfirmationButton;

class BusySpinner;

// What fills the main window while nobody is signed in: the language pill,
// the logo with a welcome header, and a card with e-mail and password
// sign-in, remember me, the reset and create-account links and the Apple and
// Google buttons. Every account operation runs in the session store; the
// screen shows the store's state (its error, the unconfirmed address, busy).
// The root view replaces the screen once the store is signed in.
class SignInScreen : public AuthBG
{
    Q_OBJECT

public:
    SignInScreen(AuthStore& auth, AppStore& store, QWidget* parent = nullptr);

    AuthField* emailField() const { return m_email; }
    AuthField* passwordField() const { return m_password; }
    QPushButton* signInButton() const { return m_signIn; }
    QPushButton* forgotPasswordButton() const { return m_forgot; }
    QPushButton* createAccountButton() const { return m_create; }
    QCheckBox* rememberMeBox() const { return m_rememberMe; }
    QLabel* infoLine() const { return m_info; }
    QLabel* errorLine() const { return m_error; }
    // Present only while the store reports an unconfirmed address.
    ResendConfirmationButton* resendButton() const { return m_resend; }
    LanguagePill* languagePill() const { return m_pill; }
    ProviderButton* appleButton() const { return m_apple; }
    ProviderButton* googleButton() const { return m_google; }
    // The sign-up wizard while it is open.
    SignUpWizard* wizard() const { return m_wizard; }
    // Where the self-updater's notice goes, under the card; empty until the
    // updater exists.
    QWidget* updateNoticeSlot() const { return m_updateSlot; }

    // The password sign-in, as the button and Return in the password field start it.
    void submit();
    void forgotPassword();
    void openSignUp();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildCard();
    void retranslate();
    void showStoreState();
    void updateSignInEnabled();
    void playEntrance();
    // Fills the fields the user left empty with the stored e-mail and password.
    QCoro::Task<void> fillRemembered();

    QPointer<AuthStore> m_auth;
    QPointer<AppStore> m_store;
    std::optional<QString> m_infoText;
    bool m_entrancePlayed = false;

    QScrollArea* m_scroll = nullptr;
    LanguagePill* m_pill = nullptr;
    LogoTile* m_logo = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_tagline = nullptr;
    AuthField* m_email = nullptr;
    AuthField* m_password = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_errorBlock = nullptr;
    ResendConfirmationButton* m_resend = nullptr;
    QCheckBox* m_rememberMe = nullptr;
    QPushButton* m_signIn = nullptr;
    BusySpinner* m_spinner = nullptr;
    QPushButton* m_forgot = nullptr;
    QPushButton* m_create = nullptr;
    QLabel* m_or = nullptr;
    ProviderButton* m_apple = nullptr;
    ProviderButton* m_google = nullptr;
    QWidget* m_updateSlot = nullptr;
    QPointer<SignUpWizard> m_wizard;
};
