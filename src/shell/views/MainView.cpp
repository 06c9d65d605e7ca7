#include "shell/views/MainView.h"

#include "accounts/AuthStore.h"
#include "accounts/views/PasswordNoticeBar.h"
#include "earnings/views/EarningsDashboard.h"
#include "records/Clock.h"
#include "shell/SessionFlow.h"
#include "shell/WindowFrame.h"
#include "shell/views/ErrorBanner.h"
#include "shell/views/LocalServiceNotice.h"
#include "shell/views/MainToolbar.h"
#include "shell/views/MainViewSheets.h"
#include "shell/views/MainWindowActions.h"
#include "shell/views/SidebarView.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "tasks/views/DetailView.h"
#include "tasks/views/ProjectColumn.h"
#include "tasks/views/TaskListView.h"
#include "text/Loc.h"
#include "timer/views/StickyTimerBar.h"
#include "timer/views/TripLiveLine.h"
#include "trips/views/TripsView.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int fullSidebarIdeal = 280;
// A window that becomes active reloads the data when it is older than this.
constexpr qint64 staleAfterMs = 30 * 1000;

} // namespace

MainView::MainView(SessionFlow& session, MainWindowActions& actions, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_store(session.store())
    , m_auth(session.auth())
    , m_toolbar(new MainToolbar(m_store, actions, this))
    , m_content(new QScrollArea(this))
    , m_timerBar(new StickyTimerBar(m_store, m_auth, session.timer(), this))
    , m_banner(new ErrorBanner(m_store, this))
    , m_split(new QSplitter(Qt::Horizontal, this))
    , m_sidebar(new SidebarView(m_store, m_auth, m_split))
    , m_detail(new DetailView(m_store, m_auth, session.timer()))
{
    setAccessibleName(Loc::shared().t(QStringLiteral("shell.mainView")));
    setFocusPolicy(Qt::StrongFocus);
    // The toolbar and the bars under it (the running timer, the trip, the
    // data service's notice, the password's notice, the error banner) stay in place; the content
    // column beside the sidebar keeps the rest of the window's minimum width and scrolls sideways
    // on a screen too narrow for that. Its pages scroll up and down themselves, so it does not
    // hold them to a height that would add a second vertical scroll bar beside theirs. The
    // sidebar keeps to the window's height: its list scrolls above the page rows and the version
    // row at its bottom.
    const QList<QWidget*> bars{m_timerBar, new TripLiveBar(m_store, this), new LocalServiceNotice(this),
                               new PasswordNoticeBar(m_auth, this), m_banner};
    m_page = new QWidget;
    auto* rows = new QVBoxLayout(m_page);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(m_detail, 1);
    keepPageMinimum();
    connect(m_sidebar, &SidebarView::compactChanged, this, &MainView::keepPageMinimum);
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setFocusPolicy(Qt::NoFocus);
    m_content->setWidgetResizable(true);
    m_content->setWidget(m_page);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbar);
    for (QWidget* bar : bars)
        column->addWidget(bar);
    m_split->addWidget(m_content);
    column->addWidget(m_split, 1);

    m_split->setChildrenCollapsible(false);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_detail->setPageWidget(DetailRoute::Page::earnings,
                            new EarningsDashboard(
                                m_store, m_auth,
                                [this] { MainViewSheets::openInvoiceWindow(window(), m_store, m_auth); },
                                [this] { MainViewSheets::openInvoiceArchive(window(), m_store, m_auth); }));
    m_detail->setPageWidget(DetailRoute::Page::trips, new TripsView(m_store, m_auth));
    MainViewSheets::connectAll(*this, session, actions);

    connect(&session, &SessionFlow::started, this, &MainView::reportReady);
    // A sign-in or a switch to another account starts a session anew. The
    // session flow, made before this view, hears of the account's change
    // first, so isStarted() already speaks of the new session here.
    connect(&session, &SessionFlow::started, this, &MainView::followSessionStart);
    for (auto change : {&AuthStore::isSignedInChanged, &AuthStore::userIdChanged})
        connect(&m_auth, change, this, &MainView::followSessionStart);
    followSessionStart();
    connect(&session.timer(), &TimerStore::activeTaskIdChanged, this, &MainView::followRunningTask);
    connect(&m_store.view(), &ViewState::selectedProjectIdChanged, this, &MainView::followSelectedProject);
    connect(&m_store.view(), &ViewState::selectedTaskIdChanged, this, &MainView::followSelectedTask);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && isVisible())
            refreshWhenStale();
    });
    m_lastRunningTaskId = session.timer().activeTaskId();
    m_lastProjectId = m_store.view().selectedProjectId();
    m_lastTaskId = m_store.view().selectedTaskId();
    m_split->setSizes({fullSidebarIdeal, 1000});
    followAppearance(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Theme::background());
        setPalette(palette);
        setAutoFillBackground(true);
    });
    qApp->installEventFilter(this);
}

MainView::~MainView()
{
    if (m_sessionShown)
        emit sessionHidden();
}

void MainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_sessionShown)
        return;
    m_sessionShown = true;
    reportReady();
}

void MainView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_sessionShown)
        return;
    m_sessionShown = false;
    m_readyReported = false;
    emit sessionHidden();
}

void MainView::followSessionStart()
{
    m_sidebar->setSessionStarting(m_auth.isSignedIn() && !m_session.isStarted());
}

void MainView::reportReady()
{
    if (!m_sessionShown || m_readyReported || !m_session.isStarted())
        return;
    m_readyReported = true;
    emit sessionReady();
}

void MainView::refreshWhenStale()
{
    // A reload on its way brings fresh data already.
    if (m_store.sync().isLoading())
        return;
    const std::optional<QDateTime>& refreshed = m_store.sync().lastRefreshedAt();
    if (refreshed && refreshed->msecsTo(Clock::now()) < staleAfterMs)
        return;
    m_store.sync().refreshAll(m_auth);
}

void MainView::followRunningTask()
{
    const std::optional<QString>& running = m_session.timer().activeTaskId();
    if (running && running != m_lastRunningTaskId)
        emit floatingTimerRequested();
    m_lastRunningTaskId = running;
}

void MainView::followSelectedProject()
{
    const std::optional<QString>& project = m_store.view().selectedProjectId();
    if (project == m_lastProjectId)
        return;
    m_lastProjectId = project;
    m_store.view().setSelectedTaskId(std::nullopt);
    m_store.tasks().rebindTimer();
}

void MainView::followSelectedTask()
{
    const std::optional<QString> taskId = m_store.view().selectedTaskId();
    if (taskId == m_lastTaskId)
        return;
    m_lastTaskId = taskId;
    if (!taskId)
        return;
    const QHash<QString, QList<TaskItem>>& lists = m_store.tasks().tasksByProject();
    for (auto list = lists.cbegin(); list != lists.cend(); ++list) {
        for (const TaskItem& task : list.value()) {
            if (task.id == *taskId) {
                m_store.entries().fetchEntries(task.id, m_auth);
                return;
            }
        }
    }
}

std::optional<QString> MainView::keyboardFocusedTaskId() const
{
    return m_detail->projectColumn()->list()->cursorTaskId();
}

// A key press is the main view's when it is first delivered (to the focus
// widget, or to the window when nothing has the focus) inside this view.
bool MainView::keyIsOurs(const QObject* receiver) const
{
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* target = focus ? focus : window();
    if (receiver != target || !isVisible())
        return false;
    return target == window() || target == this || isAncestorOf(target);
}

// The page below the fixed bars asks for what the window's minimum leaves it.
void MainView::keepPageMinimum()
{
    m_page->setMinimumWidth(std::max(0, WindowFrame::minimumContentSize.width() - m_sidebar->minimumWidth()));
}

bool MainView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && keyIsOurs(watched))
        return m_detail->projectColumn()->list()->takeKeyFromAround(static_cast<QKeyEvent*>(event),
                                                                    QApplication::focusWidget());
    return QWidget::eventFilter(watched, event);
}

#include "moc_MainView.cpp"
