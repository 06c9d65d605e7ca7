#include "ui/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The minimum a window asked for before it was first fitted: a screen it
// later moves to may hold more of it.
constexpr auto screenFitWantedMinimum = "vorneloWantedMinimum";

bool fitsOnShow(const QWidget* widget)
{
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

// Fits `window` into the free area of its screen as if `frame` lay around it.
// A window never placed is only sized: the desktop places it inside once it fits.
void fit(QWidget* window, const QMargins& frame, bool placed)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));

    QVariant wanted = window->property(screenFitWantedMinimum);
    if (!wanted.isValid()) {
        wanted = window->minimumSize();
        window->setProperty(screenFitWantedMinimum, wanted);
    }
    window->setMinimumSize(wanted.toSize().boundedTo(room));
    const QRect client = ScreenFit::withinReach(window->geometry(), frame, area);
    if (placed) {
        if (client != window->geometry())
            window->setGeometry(client);
    } else if (client.size() != window->size()) {
        window->resize(client.size());
    }
}

class ScreenFitFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (fitsOnShow(widget))
                fitOnShow(widget);
        } else if (event->type() == QEvent::Expose && watched->isWindowType() && !m_awaitingFrame.isEmpty()) {
            fitToKnownFrame(static_cast<QWindow*>(watched));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct AwaitingFrame
    {
        QPointer<QWidget> window;
        QMargins assumed;
    };

    void fitOnShow(QWidget* widget)
    {
        const QMargins own = widget->windowHandle() ? widget->windowHandle()->frameMargins() : QMargins();
        const bool frameless = widget->windowFlags().testFlag(Qt::FramelessWindowHint);
        const QMargins frame = !own.isNull() || frameless ? own : m_lastFrame;
        fit(widget, frame, widget->testAttribute(Qt::WA_Moved));
        if (own.isNull() && !frameless) {
            m_awaitingFrame.removeIf([widget](const AwaitingFrame& each) { return each.window == widget; });
            m_awaitingFrame.append({widget, frame});
        }
    }

    // The window manager frames a window before it shows it: once the window
    // is exposed its frame is known.
    void fitToKnownFrame(QWindow* exposed)
    {
        if (!exposed->isExposed())
            return;
        m_awaitingFrame.removeIf([](const AwaitingFrame& each) { return !each.window; });
        const auto awaiting = std::find_if(
            m_awaitingFrame.begin(), m_awaitingFrame.end(),
            [exposed](const AwaitingFrame& each) { return each.window->windowHandle() == exposed; });
        if (awaiting == m_awaitingFrame.end())
            return;
        const AwaitingFrame framed = *awaiting;
        m_awaitingFrame.erase(awaiting);
        const QMargins frame = exposed->frameMargins();
        if (!frame.isNull())
            m_lastFrame = frame;
        if (frame == framed.assumed)
            return;
        // Placed by now, by the program or the desktop; a dialog the desktop
        // placed is placed again when it next shows, as Qt does.
        const bool moved = framed.window->testAttribute(Qt::WA_Moved);
        fit(framed.window, frame, true);
        framed.window->setAttribute(Qt::WA_Moved, moved);
    }

    QList<AwaitingFrame> m_awaitingFrame;
    // The frame the desktop put around the window framed last.
    QMargins m_lastFrame;
};

} // namespace

namespace ScreenFit {

QRect withinReach(const QRect& client, const QMargins& frame, const QRect& area)
{
    const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    const QRect bounded(client.topLeft(), client.size().boundedTo(room));
    QRect outer = bounded.marginsAdded(frame);
    if (!outer.intersects(area)) {
        outer.moveCenter(area.center());
    } else {
        if (bounded.left() >= area.left())
            outer.moveLeft(std::max(outer.left(), area.left()));
        if (bounded.right() <= area.right())
            outer.moveRight(std::min(outer.right(), area.right()));
        if (bounded.bottom() <= area.bottom())
            outer.moveBottom(std::min(outer.bottom(), area.bottom()));
    }
    outer.moveTop(std::max(outer.top(), area.top()));
    return outer.marginsRemoved(frame);
}

QRect whollyInside(const QRect& part, const QRect& area)
{
    QRect moved = part;
    moved.moveRight(std::min(moved.right(), area.right()));
    moved.moveBottom(std::min(moved.bottom(), area.bottom()));
    moved.moveLeft(std::max(moved.left(), area.left()));
    moved.moveTop(std::max(moved.top(), area.top()));
    return moved;
}

void install()
{
    static const bool installed = [] {
        qApp->installEventFilter(new ScreenFitFilter(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace ScreenFit
