#pragma once

#include <QObject>
#include <QPointer>

class AppStore;
class AuthStore;
class MenuBarView;
class QMenu;
class QSystemTrayIcon;
class QWidget;
class TimerStore;

// The tray icon (a stopwatch, idle or running) and the window it opens under
// it. Without a tray host the same window opens through showWindow(), which
// the main window's menu calls; nothing depends on the tray being there.
class TimerTray : public QObject
{
    Q_OBJECT

public:
    TimerTray(AppStore& store, AuthStore& auth, TimerStore& timer, QObject* parent = nullptr);
    ~TimerTray() override;

    // The popup window holding the view; made at once, shown on request.
    QWidget* window() const { return m_window; }
    MenuBarView& view() const { return *m_view; }
    // Shows the window under the tray icon, or at the pointer where there is
    // no tray, and brings it forward.
    void showWindow();
    // Whether the icon shows a running timer.
    bool showsRunning() const { return m_running; }
    QSystemTrayIcon* trayIcon() const { return m_icon; }

signals:
    void openMainWindowRequested();
    void showFloatingWidgetRequested();

private:
    void followRunningTask();

    AppStore& m_store;
    QPointer<QWidget> m_window;
    MenuBarView* m_view;
    QSystemTrayIcon* m_icon;
    QMenu* m_menu;
    bool m_running = false;
};
