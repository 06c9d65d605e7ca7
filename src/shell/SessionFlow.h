#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AppStore;
class AuthStore;
class TimerStore;

// The one place where a signed-in session starts and ends. It holds the
// shared stores of the session (the signed-in account, the central store and
// the running timer, which it hands to the store once) and keeps them in step
// with who is signed in. A session starts at launch for the restored user and
// at every sign-in: pending onboarding answers, the profile's defaults, the
// full reload (at launch also the profile's language), then live sync with
// its safety poll; then started() tells the screens. A sign-out stops live
// sync, ends the store's session, so that no read still under way for it
// puts rows or failures into the store, and empties the store; a switch to
// another remembered account empties the store and starts the session of
// the new user, so that neither the old user's rows nor the old token stay
// in use. The AI consent follows the signed-in user.
class SessionFlow : public QObject
{
    Q_OBJECT

public:
    // Binds the AI consent to a user, or to nobody.
    using ConsentLoader = std::function<void(std::optional<QString>)>;

    SessionFlow(AuthStore& auth, AppStore& store, TimerStore& timer,
                ConsentLoader loadConsent = loadSharedConsent, QObject* parent = nullptr);

    AuthStore& auth() const { return m_auth; }
    AppStore& store() const { return m_store; }
    TimerStore& timer() const { return m_timer; }

    // The launch sequence, run once when the main window first shows: starts
    // the session of whoever is signed in already, else restores the saved
    // session, which starts as soon as it is signed in. A sign-in made while
    // the keychain is still read starts at once.
    QCoro::Task<void> launch();

    // The signed-in user's data is loaded and live sync runs for them.
    bool isStarted() const { return m_started; }

    // Loads the shared AI consent store for the user.
    static void loadSharedConsent(std::optional<QString> uid);

signals:
    void started();

private:
    enum class Start { launch, signIn, accountSwitch };

    void followSignedIn();
    void followUser();
    void followConsent();
    void end();
    QCoro::Task<void> start(Start kind);
    // A full reload, unless one of this session runs already for the
    // signed-in user: then waits for that one. A reload that an ended session
    // left running is not waited for.
    QCoro::Task<void> reloadOnce();

    AuthStore& m_auth;
    AppStore& m_store;
    TimerStore& m_timer;
    ConsentLoader m_loadConsent;
    bool m_signedIn = false;
    bool m_started = false;
    // Counts the starts and ends, so that a start overtaken by another one or by an end stops.
    quint64 m_generation = 0;
    // The user whose data the store holds or is loading.
    std::optional<QString> m_followedUser;
    // The user the consent was last loaded for (none: nobody); unset before the first load.
    std::optional<std::optional<QString>> m_consentFor;
};
