#pragma once

#include <QObject>
#include <QString>

class AppStore;
class AuthStore;
class QAction;
class QMenu;
class QWidget;

// The main window's commands, each one QAction with its text, icon, tooltip
// and shortcut, shared by the toolbar, the menus and the keyboard. A new
// command is made here and placed by the fill functions below; commands
// whose screens the application does not have yet are not offered.
class MainWindowActions : public QObject
{
    Q_OBJECT

public:
    // The shortcuts work anywhere in `window`.
    MainWindowActions(AppStore& store, AuthStore& auth, QWidget* window);

    // The reload of the user's data: the toolbar's button and Ctrl+R, off while a reload runs.
    QAction* refresh() const { return m_refresh; }
    // The same reload from the live-sync menu and from the person menu, offered
    // also while one runs.
    QAction* refreshNow() const { return m_refreshNow; }
    QAction* refreshFromMenu() const { return m_refreshFromMenu; }
    QAction* showFloatingTimer() const { return m_showFloatingTimer; }
    QAction* cycleAppearance() const { return m_cycleAppearance; }
    QAction* signOut() const { return m_signOut; }
    QAction* addAccount() const { return m_addAccount; }
    // The product's web site in the default browser.
    QAction* openSite() const { return m_openSite; }
    // Ends the application: Ctrl+Q and the File menu.
    QAction* quit() const { return m_quit; }
    // Commands whose sheets the main view opens: Ctrl+K, Ctrl+F, Ctrl+N, and
    // two entries of the person menu.
    QAction* commandPalette() const { return m_commandPalette; }
    QAction* search() const { return m_search; }
    QAction* newProject() const { return m_newProject; }
    // The add-by-details sheet (typed or dictated), from the New menu.
    QAction* newByVoice() const { return m_newByVoice; }
    QAction* projectBrief() const { return m_projectBrief; }
    // The meeting recorder: the toolbar's microphone button and the person menu.
    QAction* recordMeeting() const { return m_recordMeeting; }
    // The invoice window, from the person menu and the palette.
    QAction* invoice() const { return m_invoice; }
    QAction* about() const { return m_about; }
    // The calendar import sheet, from the person menu.
    QAction* calendarImport() const { return m_calendarImport; }
    // The daily stand-up and weekly recap sheets, from the person menu.
    QAction* standup() const { return m_standup; }
    QAction* weeklyRecap() const { return m_weeklyRecap; }
    // The coding-session tracking sheet, from the person menu once the
    // application shows it (the action is made visible).
    QAction* claudeTracking() const { return m_claudeTracking; }
    // The settings window: Ctrl+, and the person menu.
    QAction* settings() const { return m_settings; }
    QAction* diagnostics() const { return m_diagnostics; }
    // The teams sheet and the team activity dashboard, from the person menu.
    QAction* teams() const { return m_teams; }
    QAction* teamActivity() const { return m_teamActivity; }

    // The live-sync indicator's menu: connection state, last refresh, Refresh now.
    void fillLiveSyncMenu(QMenu* menu) const;
    // The New menu: a project by details, by voice or prompt, and the quick-add hint while a
    // project is open.
    void fillNewMenu(QMenu* menu) const;
    // The person menu: profile lines, the meeting recorder, the stand-up, the weekly recap, the AI
    // project brief, the session tracking (when offered), the invoice draft, the calendar import, Teams,
    // Team activity, Settings, Diagnostics, Refresh, the account switcher, About, Sign out.
    void fillOverflowMenu(QMenu* menu) const;
    // The remembered accounts, the current one checked and disabled, and "Add another account…".
    void fillAccountMenu(QMenu* menu) const;

    // Writes the appearance choice and makes every window follow it.
    static void setAppearance(const QString& value);
    static QString appearance();

signals:
    void floatingTimerRequested();
    void appearanceChanged();

private:
    void followStore();
    void followAppearance();
    // The actions' texts in the interface language, at once when it changes.
    void followLanguage();
    QString lastRefreshTime() const;

    AppStore& m_store;
    AuthStore& m_auth;
    QAction* m_refresh;
    QAction* m_refreshNow;
    QAction* m_refreshFromMenu;
    QAction* m_showFloatingTimer;
    QAction* m_cycleAppearance;
    QAction* m_signOut;
    QAction* m_addAccount;
    QAction* m_openSite;
    QAction* m_quit;
    QAction* m_commandPalette;
    QAction* m_search;
    QAction* m_newProject;
    QAction* m_newByVoice;
    QAction* m_projectBrief;
    QAction* m_recordMeeting;
    QAction* m_invoice;
    QAction* m_about;
    QAction* m_calendarImport;
    QAction* m_standup;
    QAction* m_weeklyRecap;
    QAction* m_claudeTracking;
    QAction* m_settings;
    QAction* m_diagnostics;
    QAction* m_teams;
    QAction* m_teamActivity;
};
