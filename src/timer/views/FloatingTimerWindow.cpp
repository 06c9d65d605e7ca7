#include "timer/views/FloatingTimerWindow.h"

#include "platform/desktops/AllDesktops.h"
#include "platform/inputshape/InputShape.h"
#include "records/UserDefaults.h"
#include "text/Loc.h"
#include "text/TimerScreenTexts.h"
#include "timer/CornerSnap.h"
#include "timer/PopupPlace.h"
#include "timer/views/FloatingWidget.h"
#include "timer/views/TaskSwitcherPicker.h"
#include "ui/ScreenFit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QString floatingTimerWindowUiText(const char* key)
{
    return timerScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// Where the window's shown controls are on the screen: its buttons and fields.
QList<QRect> controlsOf(const QWidget& window)
{
    QList<QRect> controls;
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        const bool control =
            qobject_cast<const QAbstractButton*>(child) || qobject_cast<const QLineEdit*>(child) ||
            qobject_cast<const QAbstractSpinBox*>(child) || qobject_cast<const QComboBox*>(child) ||
            qobject_cast<const QTextEdit*>(child) || qobject_cast<const QPlainTextEdit*>(child);
        if (control && child->isVisible() && child->window() == &window)
            controls.append(QRect(child->mapToGlobal(QPoint(0, 0)), child->size()));
    }
    return controls;
}

} // namespace

FloatingTimerWindow::FloatingTimerWindow(AppStore& store, AuthStore& auth, TimerStore& timer, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_store(store)
    , m_auth(auth)
{
    setWindowTitle(floatingTimerWindowUiText("runningTimer"));
    setObjectName(QStringLiteral("floating-widget"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = new FloatingWidget(store, auth, timer, this);
    layout->addWidget(m_card);
    setFixedSize(m_card->size());

    m_settle.setSingleShot(true);
    m_settle.setInterval(CornerSnap::debounceMs);
    connect(&m_settle, &QTimer::timeout, this, &FloatingTimerWindow::snapToCorner);
    connect(m_card, &FloatingWidget::hideRequested, this, &QWidget::close);
    connect(m_card, &FloatingWidget::switcherRequested, this, &FloatingTimerWindow::openSwitcher);
    connect(m_card, &FloatingWidget::composerRequested, this, &FloatingTimerWindow::openComposer);
}

QString FloatingTimerWindow::positionKey()
{
    return QStringLiteral("floatingWidgetPosition");
}

void FloatingTimerWindow::showWindow()
{
    if (!m_placed) {
        placeAtStart();
        m_placed = true;
    }
    keepCardOnScreen();
    if (!isVisible()) {
        create();
        AllDesktops::prepare(*windowHandle());
        takeMouseOnlyOnTheCard();
        m_shapeWhenShown = true;
        windowHandle()->removeEventFilter(this);
        windowHandle()->installEventFilter(this);
    }
    show();
    raise();
}

// The see-through room around the card, for its shadow, lets clicks through
// to the windows under it. A window manager that frames the window reads the
// window's shape when the shape changes while it manages the window, and
// gives its frame the same (openbox): so the shape is set again once the
// window shows, framed by then.
void FloatingTimerWindow::takeMouseOnlyOnTheCard()
{
    InputShape::set(*windowHandle(), QRegion(FloatingWidget::cardRect()));
}

bool FloatingTimerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && m_shapeWhenShown && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        m_shapeWhenShown = false;
        takeMouseOnlyOnTheCard();
    }
    return QWidget::eventFilter(watched, event);
}

QPoint FloatingTimerWindow::cornerFor(const QRect& at, const QRect& available) const
{
    const QRect card = FloatingWidget::cardRect();
    return CornerSnap::target(card.translated(at.topLeft()), available) - card.topLeft();
}

void FloatingTimerWindow::placeAtStart()
{
    const QPoint saved = UserDefaults::open().value(positionKey()).toPoint();
    if (!saved.isNull() && QGuiApplication::screenAt(saved + FloatingWidget::cardRect().center())) {
        move(saved);
        return;
    }
    // First start, or the remembered screen is gone: a corner of the main
    // window's screen, or a place beside the main window, where the card
    // covers the fewest of its controls (none, where there is room).
    const QScreen* screen =
        m_keepClearOf && m_keepClearOf->screen() ? m_keepClearOf->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QRect card = FloatingWidget::cardRect();
    QList<QRect> controls;
    QList<QPoint> places;
    for (const QPoint corner : {free.topRight(), free.bottomRight(), free.bottomLeft(), free.topLeft()})
        places.append(cornerFor(QRect(corner - card.center(), size()), free));
    if (m_keepClearOf && m_keepClearOf->isVisible()) {
        const QRect main = m_keepClearOf->frameGeometry();
        const int gap = CornerSnap::inset;
        for (const QPoint beside :
             {QPoint(main.right() + gap, main.top()), QPoint(main.left() - gap - card.width(), main.top()),
              QPoint(main.right() - card.width(), main.bottom() + gap),
              QPoint(main.right() - card.width(), main.top() - gap - card.height())})
            places.append(beside - card.topLeft());
        controls = controlsOf(*m_keepClearOf);
    }
    move(CornerSnap::clearest(places, card, rect(), free, controls));
}

// A card that lies partly off the free area of the screen it opens on (a
// place remembered on a larger screen) moves onto it, as far in from the
// edges as a corner holds it.
void FloatingTimerWindow::keepCardOnScreen()
{
    const QRect card = FloatingWidget::cardRect().translated(pos());
    const QScreen* screen = QGuiApplication::screenAt(card.center());
    if (!screen)
        screen = this->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    if (free.contains(card))
        return;
    const int inset = CornerSnap::inset;
    const QRect fitted =
        ScreenFit::whollyInside(card, free.marginsRemoved(QMargins(inset, inset, inset, inset)));
    move(pos() + fitted.topLeft() - card.topLeft());
}

void FloatingTimerWindow::snapToCorner()
{
    const QScreen* screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPoint target = cornerFor(frameGeometry(), screen->availableGeometry());
    if (target == pos()) {
        rememberPosition();
        return;
    }
    if (m_glide)
        m_glide->stop();
    m_glide = new QPropertyAnimation(this, "pos", this);
    m_glide->setDuration(CornerSnap::glideMs);
    m_glide->setEndValue(target);
    connect(m_glide, &QPropertyAnimation::finished, this, &FloatingTimerWindow::rememberPosition);
    m_glide->start(QAbstractAnimation::DeleteWhenStopped);
}

void FloatingTimerWindow::rememberPosition()
{
    UserDefaults::open().setValue(positionKey(), pos());
}

void FloatingTimerWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A move starts only once the mouse is dragged: the window system's
        // move, started by a press that ends at once (a tap), would go on
        // until the next click.
        m_pressedAt = event->globalPosition().toPoint();
        m_dragOffset.reset();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void FloatingTimerWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->globalPosition().toPoint();
    if (m_pressedAt && (at - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        // The window system moves the window where it can (Wayland ignores
        // a move by the program); elsewhere the window follows the mouse.
        if (!windowHandle() || !windowHandle()->startSystemMove())
            m_dragOffset = *m_pressedAt - pos();
        m_pressedAt.reset();
    }
    if (m_dragOffset)
        move(at - *m_dragOffset);
    event->accept();
}

void FloatingTimerWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressedAt.reset();
    m_dragOffset.reset();
    QWidget::mouseReleaseEvent(event);
}

void FloatingTimerWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A glide moves the window too: only a move by the user waits to settle.
    if (m_glide && m_glide->state() == QAbstractAnimation::Running)
        return;
    if (isVisible())
        m_settle.start();
}

QWidget* FloatingTimerWindow::openPopup(QWidget* content)
{
    auto* popup = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(popup);
    layout->addWidget(content);
    popup->adjustSize();
    const QRect card = FloatingWidget::cardRect();
    const QRect anchor(mapToGlobal(card.topLeft()), card.size());
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    popup->move(screen ? PopupPlace::topLeft(anchor, popup->size(), screen->availableGeometry())
                       : anchor.bottomLeft() + QPoint(0, PopupPlace::gap));
    popup->show();
    return popup;
}

void FloatingTimerWindow::openSwitcher(bool focusSearch)
{
    auto* picker = new TaskSwitcherPicker(m_store, m_auth, m_card->pickerProjectId(), focusSearch);
    QWidget* popup = openPopup(picker);
    connect(picker, &TaskSwitcherPicker::pickerProjectIdChanged, m_card, &FloatingWidget::setPickerProjectId);
    connect(picker, &TaskSwitcherPicker::picked, popup, &QWidget::close);
    m_switcher = picker;
}

void FloatingTimerWindow::openComposer(std::optional<QString> projectId)
{
    auto* composer = new WidgetComposer(m_store, m_auth, std::move(projectId));
    QWidget* popup = openPopup(composer);
    connect(composer, &WidgetComposer::dismissed, this, [this, popup](std::optional<QString> chosen) {
        m_card->setPickerProjectId(std::move(chosen));
        popup->close();
    });
    m_composer = composer;
}

#include "moc_FloatingTimerWindow.cpp"
