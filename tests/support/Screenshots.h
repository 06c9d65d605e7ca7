#pragma once

#include <QDir>
#include <QImage>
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

// Saves what the widget shows as <folder>/<name>.png; the name carries the
// look and language ("sign-in-dark-nl"). Returns the picture, null on failure.
inline QImage save(QWidget* widget, const QString& name)
{
    const QString where = folder();
    if (!QDir().mkpath(where)) {
        return {};
    }
    const QImage shown = widget->grab().toImage();
    return shown.save(where + QLatin1Char('/') + name + QStringLiteral(".png")) ? shown : QImage();
}

} // namespace Screenshots
