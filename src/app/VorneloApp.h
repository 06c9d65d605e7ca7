#pragma once

#include "accounts/AuthStore.h"
#include "platform/hotkey/GlobalHotkey.h"
#include "sessions/ClaudeWatcher.h"
#include "shell/SessionFlow.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"

#include <QObject>

#include <memory>

class FloatingTimerWindow;
class MainView;
class MainWindow;
class SingleInstance;
class TimerTray;

// The running application: the shared stores, made once and handed to
// every window (the session, the central store, the running timer and the
// coding-session watcher, attached once each signed-in session is loaded), the
// session's flow (where every signed-in session starts and ends), the main
// window, the floating "Running timer" window, the tray and the system-wide
// Ctrl+Alt+Space, which is live while the main view shows a loaded session.
class VorneloApp : public QObject
{
    Q_OBJECT

public:
    explicit VorneloApp(QObject* parent = nullptr);
    ~VorneloApp() override;

    AuthStore& auth() { return m_auth; }
    AppStore& store() { return m_store; }
    TimerStore& timer() { return m_timer; }
    SessionFlow& session() { return m_session; }
    GlobalHotkey& hotkey() { return m_hotkey; }
    ClaudeWatcher& sessionWatcher() { return m_sessionWatcher; }
    MainWindow& mainWindow() const { return *m_main; }
    FloatingTimerWindow& floatingWindow() const { return *m_floating; }
    TimerTray& tray() const { return *m_tray; }

    // Shows the main window and starts the launch sequence.
    void start();
    // Shows the main window in front: a later launch's request, the tray's.
    void bringMainForward();
    // A later launch of the program brings the main window forward.
    void followInstance(SingleInstance& instance);

    // Applies the stored appearance after its one-time migration.
    static void prepareAppearance();

private:
    void attachMainView(MainView* view);
    void openSessionTracking();

    AuthStore m_auth;
    AppStore m_store;
    TimerStore m_timer;
    ClaudeWatcher m_sessionWatcher;
    SessionFlow m_session;
    GlobalHotkey m_hotkey;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<FloatingTimerWindow> m_floating;
    std::unique_ptr<TimerTray> m_tray;
};
