#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <sys/types.h>

// The process that owns the Secret Service on the session bus; 0 when none does.
inline pid_t secretServiceProcess()
{
    const QDBusReply<uint> owner =
        QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.freedesktop.secrets"));
    return owner.isValid() ? pid_t(owner.value()) : 0;
}
