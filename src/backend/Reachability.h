#pragma once

#include <QNetworkInformation>
#include <QUrl>

// Whether the machine has a network route, as the platform's reachability
// watch reports it.
namespace Reachability {

// The platform's watch, loaded on first use; null when the platform offers none.
QNetworkInformation* monitor();

// True unless the platform reports no network at all; an unknown state counts as usable.
bool isUsable(QNetworkInformation::Reachability reachability);
bool isUsable();

// Whether reaching `url` needs a network route (its host is not this machine).
bool needsRoute(const QUrl& url);

} // namespace Reachability
