#include "design/HostReach.h"

#include <QCoro/QCoroFuture>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QPromise>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool isSameHost(const QUrl& url, const QUrl& typed)
{
    return url.host().compare(typed.host(), Qt::CaseInsensitive) == 0;
}

// The IPv4 address an IPv6 one carries and leads to: mapped (::ffff:a.b.c.d),
// compatible (::a.b.c.d) or translated by NAT64 (64:ff9b::a.b.c.d).
std::optional<QHostAddress> embeddedIPv4(const QHostAddress& address)
{
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return std::nullopt;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    static constexpr std::array<quint8, 12> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    static constexpr std::array<quint8, 12> compatible{};
    static constexpr std::array<quint8, 12> nat64{0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const auto& prefix : {mapped, compatible, nat64}) {
        if (std::equal(prefix.begin(), prefix.end(), bytes.c))
            return QHostAddress(quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 |
                                quint32(bytes[14]) << 8 | quint32(bytes[15]));
    }
    return std::nullopt;
}

} // namespace

namespace HostReach {

bool isLocalAddress(const QHostAddress& address)
{
    if (const std::optional<QHostAddress> ipv4 = embeddedIPv4(address))
        return isLocalAddress(*ipv4);
    static const QList<std::pair<QHostAddress, int>> ranges{
        {QHostAddress(u"0.0.0.0"_s), 8},      {QHostAddress(u"10.0.0.0"_s), 8},
        {QHostAddress(u"100.64.0.0"_s), 10},  {QHostAddress(u"127.0.0.0"_s), 8},
        {QHostAddress(u"169.254.0.0"_s), 16}, {QHostAddress(u"172.16.0.0"_s), 12},
        {QHostAddress(u"192.168.0.0"_s), 16}, {QHostAddress(u"198.18.0.0"_s), 15},
        {QHostAddress(u"224.0.0.0"_s), 4},    {QHostAddress(u"255.255.255.255"_s), 32},
        {QHostAddress(u"::"_s), 128},         {QHostAddress(u"::1"_s), 128},
        {QHostAddress(u"fe80::"_s), 10},      {QHostAddress(u"fec0::"_s), 10},
        {QHostAddress(u"fc00::"_s), 7},       {QHostAddress(u"ff00::"_s), 8},
        {QHostAddress(u"64:ff9b:1::"_s), 48},
    };
    for (const auto& [network, prefix] : ranges) {
        if (address.isInSubnet(network, prefix))
            return true;
    }
    // The machine's own addresses, public ones included, lead to its own services.
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::ranges::any_of(own, [&address](const QHostAddress& mine) { return mine.isEqual(address); });
}

bool isLocalHost(const QString& host)
{
    QString name = host.toLower();
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name == u"localhost"_s || name.endsWith(u".localhost"_s))
        return true;
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.sliced(1, name.size() - 2);
    const QHostAddress address(name);
    return !address.isNull() && isLocalAddress(address);
}

bool mayReach(const QUrl& url, const QUrl& typed)
{
    return !isLocalHost(url.host()) || isSameHost(url, typed);
}

QCoro::Task<QList<QHostAddress>> systemLookup(QString host)
{
    const auto promise = std::make_shared<QPromise<QList<QHostAddress>>>();
    QFuture<QList<QHostAddress>> future = promise->future();
    promise->start();
    QHostInfo::lookupHost(host, [promise](const QHostInfo& info) {
        promise->addResult(info.addresses());
        promise->finish();
    });
    co_return co_await future;
}

QCoro::Task<bool> mayConnect(QUrl url, QUrl typed, Resolver resolve)
{
    if (!mayReach(url, typed))
        co_return false;
    if (isSameHost(url, typed) || !QHostAddress(url.host()).isNull())
        co_return true;
    const QString host = url.host();
    const QList<QHostAddress> addresses = co_await resolve(host);
    co_return std::none_of(addresses.begin(), addresses.end(), isLocalAddress);
}

} // namespace HostReach
