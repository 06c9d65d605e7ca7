#pragma once

#include <QList>
#include <QWidget>

#include <optional>

class AppStore;
class AuthStore;
class DetailView;
class ErrorBanner;
class MainToolbar;
class MainWindowActions;
class QScrollArea;
class QSplitter;
class SessionFlow;
class SidebarView;
class StickyTimerBar;

// The main window's content while someone is signed in: the toolbar, the
// running-timer bar, the trip bar, the data service's notice and the error
// banner, which stay in place, and below them, scrolling on a screen too
// small for the window's minimum, a split of the sidebar column and the
// content column (the selected project's tasks, the task inspector or the
// earnings page). Shown while the session has started (its data is
// loaded and live sync runs), it reports sessionReady() (the hot key goes
// live); hidden, it reports sessionHidden().
//
// The task keys reach the selected project's task list also while the
// window or a widget of this view has the focus: this view hands every key
// pressed there to the list, which decides which of them act on its cursor
// (TaskListView::takeKeyFromAround).
class MainView : public QWidget
{
    Q_OBJECT

public:
    MainView(SessionFlow& session, MainWindowActions& actions, QWidget* parent = nullptr);
    ~MainView() override;

    MainToolbar* toolbar() const { return m_toolbar; }
    // The scrolling area of the content column, beside the sidebar.
    QScrollArea* contentArea() const { return m_content; }
    StickyTimerBar* timerBar() const { return m_timerBar; }
    ErrorBanner* errorBanner() const { return m_banner; }
    SidebarView* sidebar() const { return m_sidebar; }
    DetailView* detailView() const { return m_detail; }

    // The task under the task list's cursor.
    std::optional<QString> keyboardFocusedTaskId() const;

signals:
    // The data is loaded and live sync runs.
    void sessionReady();
    void sessionHidden();
    // The running task changed to another one: the floating timer window should show.
    void floatingTimerRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followSessionStart();
    void reportReady();
    bool keyIsOurs(const QObject* receiver) const;
    void keepPageMinimum();
    void followRunningTask();
    void followSelectedProject();
    void followSelectedTask();
    void refreshWhenStale();

    SessionFlow& m_session;
    AppStore& m_store;
    AuthStore& m_auth;
    MainToolbar* m_toolbar;
    QScrollArea* m_content;
    QWidget* m_page = nullptr;
    StickyTimerBar* m_timerBar;
    ErrorBanner* m_banner;
    QSplitter* m_split;
    SidebarView* m_sidebar;
    DetailView* m_detail;

    std::optional<QString> m_lastRunningTaskId;
    std::optional<QString> m_lastProjectId;
    std::optional<QString> m_lastTaskId;
    bool m_sessionShown = false;
    bool m_readyReported = false;
};
