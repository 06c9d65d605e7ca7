#pragma once

#include <QDir>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <QWidget>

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

// Saves what the widget shows as <folder>/<name>.png; the name carries the
// look and language ("sign-in-dark-nl"). Returns the picture; null on failure,
// and for a picture too small or blank to show the screen (with a warning).
inline QImage save(QWidget* widget, const QString& name)
{
    const QString where = folder();
    if (!QDir().mkpath(where)) {
        return {};
    }
    const QImage shown = widget->grab().toImage();
    const QString wrong = fault(shown);
    if (!wrong.isEmpty()) {
        qWarning("picture %s: %s", qPrintable(name), qPrintable(wrong));
        return {};
    }
    return shown.save(where + QLatin1Char('/') + name + QStringLiteral(".png")) ? shown : QImage();
}

} // namespace Screenshots
