/*
 * Connects the main window, floating timer, tray and menu actions over one set of stores. The main
 * view arrives separately, so attachMainView() gives it the sessions page and ties the hotkey to
 * its session: sessionReady installs the key and attaches the session watcher, sessionHidden takes
 * the key away. start() shows the window before it launches the session.
 */
#include "app/VorneloApp.h"

#include "ai/AIProviderStore.h"
#include "ai/ClaudeBridgeGateway.h"
#include "ai/views/AIConsentSheetPresenter.h"
#include "app/HotkeyTimerAction.h"
#include "app/LoadedHeap.h"
#include "platform/appearance/Appearance.h"
#include "platform/instance/SingleInstance.h"
#include "records/UserDefaults.h"
#include "sessions/views/AISessionsView.h"
#include "sessions/views/ClaudeTrackingView.h"
#include "shell/AppearanceSetting.h"
#include "shell/views/AboutView.h"
#include "shell/views/MainView.h"
#include "shell/views/MainWindow.h"
#include "shell/views/MainWindowActions.h"
#include "shell/views/SidebarView.h"
#include "tasks/views/DetailView.h"
#include "timer/views/FloatingTimerWindow.h"
#include "timer/views/TimerTray.h"

#include <QAction>

VorneloApp::VorneloApp(QObject* parent)
    : QObject(parent)
    , m_session(m_auth, m_store, m_timer)
    , m_main(std::make_unique<MainWindow>(m_session))
    , m_floating(std::make_unique<FloatingTimerWindow>(m_store, m_auth, m_timer))
    , m_tray(std::make_unique<TimerTray>(m_store, m_auth, m_timer))
{
    AIProviderStore::shared();
    AIConsentSheetPresenter::install();
    m_store.assistant().setGateway(std::make_shared<ClaudeBridgeGateway>());
    // The timer window comes up without taking the keyboard from the window in use.
    m_floating->setAttribute(Qt::WA_ShowWithoutActivating);
    m_floating->keepClearOf(m_main.get());

    connect(m_main.get(), &MainWindow::mainViewCreated, this, &VorneloApp::attachMainView);
    // The window may have made its main view before the connection above existed, and that signal
    // would be missed, so a view already there is attached directly.
    if (MainView* shown = m_main->mainView())
        attachMainView(shown);
    connect(m_tray.get(), &TimerTray::openMainWindowRequested, this, &VorneloApp::bringMainForward);
    connect(m_tray.get(), &TimerTray::showFloatingWidgetRequested, m_floating.get(),
            &FloatingTimerWindow::showWindow);
    connect(&m_main->actions(), &MainWindowActions::floatingTimerRequested, m_floating.get(),
            &FloatingTimerWindow::showWindow);
    connect(m_main->actions().about(), &QAction::triggered, this,
            [this] { AboutView::present(m_main.get(), &m_hotkey); });
    m_main->actions().claudeTracking()->setVisible(true);
    connect(m_main->actions().claudeTracking(), &QAction::triggered, this, &VorneloApp::openSessionTracking);
}

VorneloApp::~VorneloApp()
{
    // The destructor body runs before the members are destroyed, so the key is unregistered while
    // the stores and windows still exist.
    m_hotkey.unregisterHotkey();
}

void VorneloApp::prepareAppearance()
{
    QSettings settings = UserDefaults::open();
    // Migration has to come before the read below, which would otherwise see settings not yet
    // migrated.
    AppearanceSetting::migrate(settings);
    Appearance::shared().setPreference(AppearancePreferences::fromRaw(AppearanceSetting::stored(settings)));
}

void VorneloApp::start()
{
    m_main->show();
    m_session.launch();
}

void VorneloApp::bringMainForward()
{
    m_main->bringForward();
}

void VorneloApp::followInstance(SingleInstance& instance)
{
    connect(&instance, &SingleInstance::reopenRequested, this, &VorneloApp::bringMainForward);
}

void VorneloApp::attachMainView(MainView* view)
{
    view->detailView()->setPageWidget(DetailRoute::Page::aiSessions,
                                      new AISessionsView(m_sessionWatcher, m_store, m_auth));
    view->sidebar()->setPageRowShown(SidebarView::Page::aiSessions, true);
    // Each ready session installs the callback anew, because sessionHidden replaces it with an
    // empty one.
    connect(view, &MainView::sessionReady, this, [this] {
        HotkeyTimerAction::install(m_hotkey, m_store, m_auth);
        m_sessionWatcher.attach(m_store, m_auth);
        LoadedHeap::releaseWhenIdle();
    });
    connect(view, &MainView::sessionHidden, this, [this] {
        m_hotkey.unregisterHotkey();
        // Drops the callback that reaches the stores, so a call to onFire while the session is
        // hidden does nothing.
        m_hotkey.onFire = [] {};
    });
    connect(view, &MainView::floatingTimerRequested, m_floating.get(), &FloatingTimerWindow::showWindow);
}

void VorneloApp::openSessionTracking()
{
    // Keeps to one sheet: if one is open, it is raised and the loop returns at the first match; a
    // new one is made only when none is found.
    for (auto* open : m_main->findChildren<ClaudeTrackingView*>(QString(), Qt::FindDirectChildrenOnly)) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* sheet = new ClaudeTrackingView(m_sessionWatcher, m_store, m_main.get());
    // Closing deletes the sheet, so a later request no longer finds it among the window's children
    // and builds a new one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

#include "moc_VorneloApp.cpp"
