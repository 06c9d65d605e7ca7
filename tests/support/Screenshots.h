#pragma once

#include <QAbstractAnimation>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QSize>
#include <QStackedLayout>
#include <QString>
#include <QWidget>

#include <algorithm>

// Pictures of screens for people to look at. Tests of a screen save them in a
// test function of their own; `scripts/screenshots` runs every test labelled
// "screenshots" and collects the pictures under build/screenshots/.
namespace Screenshots {

// $VORNELO_SCREENSHOTS_DIR, else screenshots/ in the build folder.
inline QString folder()
{
    const QString chosen = qEnvironmentVariable("VORNELO_SCREENSHOTS_DIR");
    if (!chosen.isEmpty()) {
        return chosen;
    }
    return qEnvironmentVariable("VORNELO_BUILD_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
}

// A picture smaller than this, or of no more colours than this, shows nothing
// worth looking at: a screen that drew nothing, or only its background.
inline constexpr QSize smallest{24, 16};
inline constexpr int fewestColours = 8;

// What is wrong with a picture, empty when nothing is.
inline QString fault(const QImage& shown)
{
    const QImage picture = shown.convertToFormat(QImage::Format_ARGB32);
    if (picture.width() < smallest.width() || picture.height() < smallest.height()) {
        return QStringLiteral("%1 x %2 pixels").arg(picture.width()).arg(picture.height());
    }
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            colours.insert(line[x]);
            if (colours.size() > fewestColours) {
                return {};
            }
        }
    }
    return QStringLiteral("blank: %1 colours").arg(colours.size());
}

// Whether the widget and every widget shown inside it are laid out at their
// present sizes. A change that calls for a new layout (a resize, a block shown
// or hidden, a size hint that changed) clears the layout's geometry until the
// event loop carries it out; a picture taken before then shows the old layout.
inline bool laidOut(const QWidget* widget)
{
    const auto placed = [](const QWidget* shown) {
        const QLayout* layout = shown->layout();
        if (!layout || !shown->isVisible()) {
            return true;
        }
        const QRect area =
            shown->testAttribute(Qt::WA_LayoutOnEntireRect) ? shown->rect() : shown->contentsRect();
        // A stack keeps no geometry of its own: it gives its area to the page shown.
        if (const auto* stack = qobject_cast<const QStackedLayout*>(layout)) {
            return !stack->currentWidget() || stack->currentWidget()->geometry() == area;
        }
        return layout->geometry() == area;
    };
    const QList<QWidget*> inside = widget->findChildren<QWidget*>();
    return placed(widget) && std::all_of(inside.cbegin(), inside.cend(), placed);
}

// Whether no animation runs in the widget or inside it: a fade or a slide has
// come to rest.
inline bool still(const QWidget* widget)
{
    const QList<QAbstractAnimation*> animations = widget->findChildren<QAbstractAnimation*>();
    return std::none_of(animations.cbegin(), animations.cend(), [](const QAbstractAnimation* animation) {
        return animation->state() == QAbstractAnimation::Running;
    });
}

// Saves a picture as <folder>/<name>.png; the name carries the look and
// language ("sign-in-dark-nl"). Returns the picture; null on failure, and for
// a picture too small or blank to show the screen (with a warning).
inline QImage save(const QImage& shown, const QString& name)
{
    const QString where = folder();
    if (!QDir().mkpath(where)) {
        return {};
    }
    const QString wrong = fault(shown);
    if (!wrong.isEmpty()) {
        qWarning("picture %s: %s", qPrintable(name), qPrintable(wrong));
        return {};
    }
    return shown.save(where + QLatin1Char('/') + name + QStringLiteral(".png")) ? shown : QImage();
}

inline QImage save(QWidget* widget, const QString& name)
{
    return save(widget->grab().toImage(), name);
}

// What the whole screen shows, with the frames the desktop draws around windows.
inline QImage saveScreen(QScreen* screen, const QString& name)
{
    return save(screen->grabWindow(0).toImage(), name);
}

} // namespace Screenshots
