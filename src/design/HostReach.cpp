#include "design/HostReach.h"

#include <QCoro/QCoroFuture>
#include <QHostInfo>
#include <QPromise>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool isSameHost(const QUrl& url, const QUrl& typed)
{
    return url.host().compare(typed.host(), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace HostReach {

bool isLocalAddress(const QHostAddress& address)
{
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        bool mapped = false;
        const quint32 ipv4 = address.toIPv4Address(&mapped);
        if (mapped)
            return isLocalAddress(QHostAddress(ipv4));
    }
    static const QList<std::pair<QHostAddress, int>> ranges{
        {QHostAddress(u"0.0.0.0"_s), 8},      {QHostAddress(u"10.0.0.0"_s), 8},
        {QHostAddress(u"100.64.0.0"_s), 10},  {QHostAddress(u"127.0.0.0"_s), 8},
        {QHostAddress(u"169.254.0.0"_s), 16}, {QHostAddress(u"172.16.0.0"_s), 12},
        {QHostAddress(u"192.168.0.0"_s), 16}, {QHostAddress(u"255.255.255.255"_s), 32},
        {QHostAddress(u"::"_s), 128},         {QHostAddress(u"::1"_s), 128},
        {QHostAddress(u"fe80::"_s), 10},      {QHostAddress(u"fc00::"_s), 7},
    };
    for (const auto& [network, prefix] : ranges) {
        if (address.isInSubnet(network, prefix))
            return true;
    }
    return false;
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
