/*
 * Builds the application's top-level window around one RootLocalized, which makes a new RootView
 * when the interface language changes, and keeps the window's place between runs. What has to
 * outlive a single root view, such as the shared actions and the fact that the splash is over, is
 * held by the window itself. Moves and resizes of the visible window restart one timer that writes
 * the frame, closing writes it at once, and the constructor reads it back as its last step.
 */
#include "shell/views/MainWindow.h"

#include "accounts/AuthStore.h"
#include "records/UserDefaults.h"
#include "shell/SessionFlow.h"
#include "shell/WindowFrame.h"
#include "shell/views/MainWindowActions.h"
#include "shell/views/RootView.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/MenuColours.h"
#include "ui/RootLocalized.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(SessionFlow& session, QWidget* parent)
    : QMainWindow(parent), m_actions(new MainWindowActions(session.store(), session.auth(), this))
{
    setWindowTitle(u"Vornelo"_s);
    setAccessibleName(u"Vornelo"_s);
    // The factory reads m_splashDone each time it runs, so the first root view is given true and
    // one built after splashDone has arrived is given false. It also uses m_actions, which the
    // initialiser list has already made.
    m_root = new RootLocalized(Loc::shared(), [this, &session] {
        auto* root = new RootView(session, *m_actions, !m_splashDone);
        connect(root, &RootView::splashDone, this, [this] { m_splashDone = true; });
        connect(root, &RootView::mainViewCreated, this, &MainWindow::mainViewCreated);
        return root;
    });
    // A root view built anew for another language makes the main view of a
    // signed-in session as it is made, before the connection above.
    connect(m_root, &RootLocalized::contentRebuilt, this, [this] {
        if (MainView* view = mainView())
            emit mainViewCreated(view);
    });
    // On a screen too small for the minimum, the window's minimum gives way
    // (ScreenFit) and the views scroll below their bars.
    setCentralWidget(m_root);
    followAppearance(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Theme::background());
        setPalette(palette);
    });
    buildMenus();
    // File › New project (and Ctrl+N) opens its sheet over the main view,
    // which shows while a session is signed in: not on the sign-in screen.
    const auto followSignIn = [this, &auth = session.auth()] {
        m_actions->newProject()->setEnabled(auth.isSignedIn());
    };
    followSignIn();
    connect(&session.auth(), &AuthStore::isSignedInChanged, this, followSignIn);
    // The minimum is meant for the content, so the menu bar's height is added to it. The bar's
    // size hint depends on its menus, hence the call after buildMenus().
    setMinimumSize(WindowFrame::minimumContentSize + QSize(0, menuBar()->sizeHint().height()));

    // Each start() begins the 300 ms again, so a drag that sends a move every 20 ms leads to one
    // write, 300 ms after its last move.
    m_saveFrame.setSingleShot(true);
    m_saveFrame.setInterval(300);
    connect(&m_saveFrame, &QTimer::timeout, this, &MainWindow::saveFrame);
    restoreFrame();
}

MainWindow::~MainWindow() = default;

RootView* MainWindow::rootView() const
{
    // The cast gives null when the content is not a RootView, and mainView() passes that null on
    // to its callers.
    return qobject_cast<RootView*>(m_root->content());
}

MainView* MainWindow::mainView() const
{
    const RootView* root = rootView();
    return root ? root->mainView() : nullptr;
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QString());
    file->addAction(m_actions->newProject());
    file->addSeparator();
    file->addAction(m_actions->quit());
    QMenu* help = menuBar()->addMenu(QString());
    help->addAction(m_actions->openSite());
    // The menus are made without titles and named here, once now and again at each change of
    // language, so the menus themselves stay the same objects.
    const auto retitle = [file, help] {
        const QString language = Loc::shared().lang();
        file->setTitle(menuBarText(u"menuFile"_s, language));
        help->setTitle(menuBarText(u"menuHelp"_s, language));
    };
    retitle();
    connect(&Loc::shared(), &Loc::langChanged, this, retitle);
    followMenuColours(menuBar(), Theme::background);
    for (QMenu* menu : {file, help})
        followMenuColours(menu, Theme::surface);
}

void MainWindow::bringForward()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::restoreFrame()
{
    const std::optional<WindowFrame::Saved> saved = WindowFrame::fromText(
        UserDefaults::open().value(QLatin1StringView(WindowFrame::savedFrameKey)).toString());
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen, an area of the default size at the origin stands in, so restored()
    // still gets a rectangle to place the window in.
    const QRect primaryArea =
        primary ? primary->availableGeometry() : QRect(QPoint(0, 0), WindowFrame::defaultSize);
    setGeometry(WindowFrame::restored(saved, areas, primaryArea));
}

void MainWindow::saveFrame()
{
    // A minimised or full-screen geometry is not the place to reopen at, so the frame saved before
    // stays in the settings.
    if (isMinimized() || isFullScreen())
        return;
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    UserDefaults::open().setValue(QLatin1StringView(WindowFrame::savedFrameKey),
                                  WindowFrame::toText(geometry(), screen->availableGeometry()));
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The geometry set by restoreFrame() in the constructor comes before the window is shown, and
    // this test keeps it from being written straight back.
    if (isVisible())
        m_saveFrame.start();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (isVisible())
        m_saveFrame.start();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A move made less than 300 ms ago may still be waiting on the timer, so the frame is written
    // now and the timer has nothing left to do.
    m_saveFrame.stop();
    saveFrame();
    QMainWindow::closeEvent(event);
}

#include "moc_MainWindow.cpp"
