#pragma once

#include <QString>
#include <QUrl>

// Which addresses a website scan may reach. A scan reads the page the user
// typed; a redirect, or a request of the page in the screenshot, that leads
// into the user's own machine or network (loopback, link-local and private
// ranges, "localhost") is refused, unless the user typed that very host.
namespace HostReach {

// Whether the host is "localhost" (or a name under it), or an IPv4 or IPv6
// address of a loopback, link-local, private, shared or unspecified range.
bool isLocalHost(const QString& host);

// Whether a request to `url` may go out during a scan of `typed`.
bool mayReach(const QUrl& url, const QUrl& typed);

} // namespace HostReach
