#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The screen a test program runs on: one of tests/support/screens ("1280x720",
// "1366x768"), made by the offscreen platform. Called before the application
// exists; on another platform it does nothing.
namespace TestScreen {

inline void use(const QString& name)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen"))
        return;
    const QString screen = qEnvironmentVariable("VORNELO_SOURCE_DIR") +
                           QStringLiteral("/tests/support/screens/") + name + QStringLiteral(".json");
    qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + screen).toUtf8());
}

} // namespace TestScreen
