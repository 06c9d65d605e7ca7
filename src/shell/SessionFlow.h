#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AppStore;
class AuthStore;
class TimerStore;

// Keeps the shared stores in step with who is signed in. At launch it
// restores the saved session and prepares the store for its user (pending
// onboarding answers, the profile's defaults, the full reload, the profile's
// language, the running timer and live sync). Afterwards it follows the
// session: a sign-in prepares the new user (the main window loads the data),
// a sign-out stops live sync and empties the store, and a switch to another
// remembered account empties the store, reloads it and restarts live sync
// for the new user, so that neither the old user's rows nor the old token
// stay in use. The AI consent follows the signed-in user.
class SessionFlow : public QObject
{
    Q_OBJECT

public:
    // Binds the AI consent to a user, or to nobody.
    using ConsentLoader = std::function<void(std::optional<QString>)>;

    SessionFlow(AuthStore& auth, AppStore& store, TimerStore& timer,
                ConsentLoader loadConsent = loadSharedConsent, QObject* parent = nullptr);

    // The launch sequence; run once, when the main window first shows.
    QCoro::Task<void> launch();

    // A full reload, unless one runs already: then waits for that one.
    static QCoro::Task<void> reloadOnce(AppStore& store, AuthStore& auth);

    // Loads the shared AI consent store for the user.
    static void loadSharedConsent(std::optional<QString> uid);

private:
    void followSignedIn();
    void followUser();
    void followConsent();
    QCoro::Task<void> prepareSignedInUser();
    QCoro::Task<void> switchToCurrentUser();

    AuthStore& m_auth;
    AppStore& m_store;
    TimerStore& m_timer;
    ConsentLoader m_loadConsent;
    bool m_launching = false;
    bool m_signedIn = false;
    // The user whose data the store holds or is loading.
    std::optional<QString> m_followedUser;
    // The user the consent was last loaded for (none: nobody); unset before the first load.
    std::optional<std::optional<QString>> m_consentFor;
};
