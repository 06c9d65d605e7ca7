/*
 * Turns reachability changes and logind's sleep signal into two Qt signals. The constructor
 * subscribes to each source on its own, so one may be absent while the other works.
 */
#include "backend/SystemEvents.h"

#include "backend/Reachability.h"

SystemEvents::SystemEvents(QDBusConnection bus, QObject* parent) : QObject(parent)
{
    if (QNetworkInformation* info = Reachability::monitor()) {
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    emit networkUsableChanged(Reachability::isUsable(reachability));
                });
    }
    if (bus.isConnected()) {
        // The SLOT signature must keep its single bool, which matches the argument of the D-Bus
        // signal.
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                    SLOT(prepareForSleep(bool)));
    }
}

SystemEvents& SystemEvents::shared()
{
    static SystemEvents instance;
    return instance;
}

bool SystemEvents::isNetworkUsable() const
{
    return Reachability::isUsable();
}

void SystemEvents::prepareForSleep(bool goingToSleep)
{
    // True announces the coming sleep and is dropped.
    if (!goingToSleep)
        emit wokeFromSleep();
}

#include "moc_SystemEvents.cpp"
