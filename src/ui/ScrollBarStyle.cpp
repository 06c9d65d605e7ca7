/*
 * Gives scroll bars a thin rounded handle on a plain track, and hands that look out without the
 * widgets asking for it. An event filter on the application object catches a scroll bar's Polish
 * event, sets the one shared style on the bar and registers it with `followAppearance`. From then
 * on the style answers for the bar's thickness, the place of its parts and its painting. The
 * painted handle takes its rectangle from `subControlRect`, so drawing and part geometry cannot
 * drift apart.
 */
#include "ScrollBarStyle.h"

#include "Theme.h"
#include "ThemeFollower.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace {

constexpr auto followsLookProperty = "vorneloScrollBarLook";

// Hands the style to each scroll bar as it is polished, before the widget
// polishes itself with it.
class ScrollBarPolisher : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees the events of its objects in the main thread, so
        // the cheap type test comes first. Returning false throughout lets the bar still receive
        // its Polish event.
        if (event->type() != QEvent::Polish || !watched->isWidgetType())
            return false;
        auto* bar = qobject_cast<QScrollBar*>(watched);
        if (!bar || bar->property(followsLookProperty).toBool())
            return false;
        // Marked before the style is set, so that a further Polish event for the same bar stops at
        // the test above.
        bar->setProperty(followsLookProperty, true);
        bar->setStyle(ScrollBarStyle::shared());
        followAppearance(bar);
        return false;
    }
};

} // namespace

ScrollBarStyle* ScrollBarStyle::shared()
{
    // `QWidget::setStyle` takes no ownership, so the style is a child of the application object
    // and outlives the single bars that share it.
    static ScrollBarStyle* style = [] {
        auto* created = new ScrollBarStyle;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

void ScrollBarStyle::installForApplication()
{
    // The filter belongs to the application object; the pointer turns null when the filter is
    // deleted.
    static QPointer<QObject> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new ScrollBarPolisher(app);
    app->installEventFilter(installed);
}

int ScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return extent;
    case PM_ScrollBarSliderMin:
        return minimumHandle;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect ScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl part, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, part, widget);

    // The whole bar is the groove: no arrow buttons.
    const QRect groove = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? groove.width() : groove.height();
    // Taken in 64 bits, since the distance between two ints can exceed an int.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int handle = length;
    if (range > 0) {
        const qint64 page = std::max(bar->pageStep, 1);
        // The handle's share of the bar is that of a page in the whole content. With a length of
        // 200, a range of 300 and a page of 100 it is 200 * 100 / 400 = 50; a page of 10 gives 6,
        // raised to 24. On a bar only 15 long the lower bound drops to 15, because `std::clamp`
        // needs its lower bound no greater than its upper one.
        handle = int(qint64(length) * page / (range + page));
        handle = std::clamp(handle, std::min(minimumHandle, length), length);
    }
    // The handle travels over what it leaves free: at 150 of 0 to 300, with 150 free, it starts at
    // 75, and at the maximum it ends flush with the bar.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                              length - handle, bar->upsideDown);
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(groove.x() + from, groove.y(), size, groove.height())
                          : QRect(groove.x(), groove.y() + from, groove.width(), size);
    };
    switch (part) {
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSlider:
        return along(start, handle);
    case SC_ScrollBarSubPage:
        return along(0, start);
    case SC_ScrollBarAddPage:
        return along(start + handle, length - start - handle);
    // Arrow buttons and the other parts get an empty rectangle and so take no room.
    default:
        return {};
    }
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect track = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    painter->fillRect(track, Theme::background());
    // A hairline where the bar meets the content.
    painter->setPen(QPen(Theme::divider(), 1));
    // The half pixel centres the line on one row or column, so antialiasing does not spread it
    // over two. The 1 added at the end makes up for `QRect::right()` and `bottom()` naming the
    // last pixel.
    if (horizontal)
        painter->drawLine(QPointF(track.left(), track.top() + 0.5),
                          QPointF(track.right() + 1, track.top() + 0.5));
    else
        painter->drawLine(QPointF(track.left() + 0.5, track.top()),
                          QPointF(track.left() + 0.5, track.bottom() + 1));

    // With nothing to scroll, only the track and its hairline are drawn.
    if (bar->maximum > bar->minimum) {
        const QRectF handle =
            QRectF(subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget)).adjusted(2.5, 2.5, -2, -2);
        // Only the handle as active part counts, so a press on the track leaves its colour alone.
        // Pressed is tested before hovered, as both can hold at once.
        const bool pressed = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
        const bool hovered = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_MouseOver);
        const QColor colour = pressed   ? Theme::textMuted()
                              : hovered ? Theme::textFaint()
                                        : Theme::textFaint.withOpacity(0.7);
        const qreal radius = std::min(handle.width(), handle.height()) / 2;
        QPainterPath shape;
        shape.addRoundedRect(handle, radius, radius);
        painter->fillPath(shape, colour);
    }
    painter->restore();
}

#include "moc_ScrollBarStyle.cpp"
