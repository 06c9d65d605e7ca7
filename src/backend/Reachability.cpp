/*
 * Answers reachability questions from Qt's network information, treating a missing watch as
 * usable.
 */
#include "backend/Reachability.h"

#include <QHostAddress>

namespace Reachability {

QNetworkInformation* monitor()
{
    // Loaded once; a failed load is remembered and not tried again.
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    return loaded ? QNetworkInformation::instance() : nullptr;
}

bool isUsable(QNetworkInformation::Reachability reachability)
{
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

bool isUsable()
{
    const QNetworkInformation* info = monitor();
    return !info || isUsable(info->reachability());
}

bool needsRoute(const QUrl& url)
{
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return false;
    const QHostAddress address(host);
    // A host name that is no IP literal gives a null address and so needs a route.
    return address.isNull() || !address.isLoopback();
}

} // namespace Reachability
