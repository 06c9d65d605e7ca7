/*
 * Owns a tray icon, its menu and a frameless popup around a MenuBarView. A click on the icon or
 * the first menu entry opens the popup through showWindow(), while requests for the main window or
 * the floating widget are only passed on as signals. The icon's colour and tooltip follow the
 * store's running task through followRunningTask().
 */
#include "timer/views/TimerTray.h"

#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/TimerScreenTexts.h"
#include "timer/views/MenuBarView.h"
#include "ui/Theme.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

QString timerTrayUiText(const char* key)
{
    return timerScreenText(QString::fromLatin1(key), Loc::currentCode());
}

} // namespace

TimerTray::TimerTray(AppStore& store, AuthStore& auth, TimerStore& timer, QObject* parent)
    : QObject(parent), m_store(store)
{
    // The window has no parent, so the destructor has to delete it; the view inside belongs to the
    // window.
    m_window = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    m_window->setWindowTitle(timerTrayUiText("appName"));
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new MenuBarView(store, auth, timer, m_window);
    layout->addWidget(m_view);

    m_icon = new QSystemTrayIcon(this);
    // setContextMenu() does not take ownership, so the menu too is deleted by the destructor.
    m_menu = new QMenu();
    m_menu->addAction(timerTrayUiText("showTimerWindow"), this, &TimerTray::showWindow);
    m_menu->addAction(timerTrayUiText("showFloatingWidget"), this, &TimerTray::showFloatingWidgetRequested);
    m_menu->addAction(timerTrayUiText("openMainWindow"), this, &TimerTray::openMainWindowRequested);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            showWindow();
    });
    connect(m_view, &MenuBarView::openMainWindowRequested, this, &TimerTray::openMainWindowRequested);
    connect(m_view, &MenuBarView::showFloatingWidgetRequested, this, &TimerTray::showFloatingWidgetRequested);
    connect(&m_store.tasks(), &TaskArea::tasksByProjectChanged, this, &TimerTray::followRunningTask);
    // Gives the icon its picture and tooltip before it is shown.
    followRunningTask();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->show();
}

TimerTray::~TimerTray()
{
    delete m_window;
    delete m_menu;
}

void TimerTray::showWindow()
{
    // The QPointer is null if the window was destroyed elsewhere.
    if (!m_window)
        return;
    // The placing below uses the window's width and height, so the size must be settled first.
    m_window->adjustSize();
    const QRect iconPlace = m_icon->geometry();
    // Centred under the icon: a centre at x 1000 and a width of 300 give a left edge at 850.
    QPoint at = iconPlace.isValid()
                    ? QPoint(iconPlace.center().x() - m_window->width() / 2, iconPlace.bottom() + 4)
                    : QCursor::pos();
    // A point outside the screens falls back to the primary one. Clamping then keeps the window in
    // the free area: with a right edge of 1919 and a width of 300, x 1800 becomes 1619.
    if (const QScreen* screen = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at)
                                                              : QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        at.setX(std::clamp(at.x(), free.left(), free.right() - m_window->width()));
        at.setY(std::clamp(at.y(), free.top(), free.bottom() - m_window->height()));
    }
    m_window->move(at);
    m_window->show();
    m_window->raise();
}

void TimerTray::followRunningTask()
{
    const std::optional<TaskItem> running = m_store.tasks().runningTask();
    m_running = running.has_value();
    m_icon->setIcon(Symbols::icon("stopwatch"_sym, m_running ? Theme::primary() : Theme::textMuted()));
    // The title is read only in the running case; the optional is empty otherwise.
    m_icon->setToolTip(m_running ? TextFill::braces(timerTrayUiText("trayRunning"),
                                                    {{QStringLiteral("task"), running->title}})
                                 : timerTrayUiText("trayIdle"));
}

#include "moc_TimerTray.cpp"
