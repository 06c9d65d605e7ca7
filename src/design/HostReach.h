#pragma once

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

// Which addresses a website scan may reach. A scan reads the page the user
// typed; a redirect, or a request of the page in the screenshot, that leads
// into the user's own machine or network (loopback, link-local, private,
// multicast and benchmarking ranges, the machine's own addresses,
// "localhost") is refused, unless the user typed that very host.
namespace HostReach {

// Whether the host is "localhost" (or a name under it), or an IPv4 or IPv6
// address of a loopback, link-local, site-local, private, shared,
// benchmarking, multicast or unspecified range (IPv4 ones also inside IPv6
// addresses), or one of this machine's own addresses.
bool isLocalHost(const QString& host);

// Whether the address lies in one of those ranges.
bool isLocalAddress(const QHostAddress& address);

// Whether a request to `url` may go out during a scan of `typed`, judged by
// the host as written.
bool mayReach(const QUrl& url, const QUrl& typed);

// The addresses a host name has; none when it has none.
using Resolver = std::function<QCoro::Task<QList<QHostAddress>>(QString host)>;

// The system's resolver (QHostInfo), without blocking the event loop.
QCoro::Task<QList<QHostAddress>> systemLookup(QString host);

// mayReach, and for a host name other than the typed one, none of the
// addresses `resolve` gives for it is local: a name may lead inside as well
// as an address. A name that does not resolve is left to the request, which
// then fails.
QCoro::Task<bool> mayConnect(QUrl url, QUrl typed, Resolver resolve);

} // namespace HostReach
