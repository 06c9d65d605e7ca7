#include "ui/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The minimum a window asked for before it was first fitted: a screen it
// later moves to may hold more of it.
constexpr auto screenFitWantedMinimum = "vorneloWantedMinimum";

class ScreenFitFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
                ScreenFit::fit(widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace ScreenFit {

QRect withinReach(const QRect& frame, const QMargins& margins, const QRect& area)
{
    const QSize room = area.size().shrunkBy(margins).expandedTo(QSize(1, 1));
    QRect client = frame.marginsRemoved(margins);
    client.setSize(client.size().boundedTo(room));
    QRect outer = client.marginsAdded(margins);
    if (!outer.intersects(area))
        outer.moveCenter(area.center());
    outer.moveTop(std::max(outer.top(), area.top()));
    return outer.marginsRemoved(margins);
}

void fit(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QSize room = area.size().shrunkBy(margins).expandedTo(QSize(1, 1));

    QVariant wanted = window->property(screenFitWantedMinimum);
    if (!wanted.isValid()) {
        wanted = window->minimumSize();
        window->setProperty(screenFitWantedMinimum, wanted);
    }
    window->setMinimumSize(wanted.toSize().boundedTo(room));
    const QRect client = withinReach(window->geometry().marginsAdded(margins), margins, area);
    // A window never placed is left to the desktop, which places it inside once it fits.
    if (window->testAttribute(Qt::WA_Moved)) {
        if (client != window->geometry())
            window->setGeometry(client);
    } else if (client.size() != window->size()) {
        window->resize(client.size());
    }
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
