#pragma once

#include "design/HostReach.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <chrono>

// The only way out for the web engine that takes a homepage's picture: a
// SOCKS5 proxy (RFC 1928, no authentication, CONNECT only) on the loopback
// interface, for loopback clients only. It looks up each host name once,
// refuses when any of its addresses lies in the user's own machine or network
// (HostReach) unless the user typed that host, and connects to exactly the
// addresses it checked, so a name cannot lead inside by answering
// differently at connect time. Then it relays both ways.
class CheckedSocksProxy : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // From a client's arrival until its connection is relayed.
        std::chrono::milliseconds connectTimeout{20000};
        // What each side may hold unsent before the other side is read no further.
        qint64 bufferBytes = 256 * 1024;
    };

    // The answer codes of a request (RFC 1928, section 6).
    enum class Reply : quint8 {
        succeeded = 0x00,
        generalFailure = 0x01,
        notAllowed = 0x02,
        networkUnreachable = 0x03,
        hostUnreachable = 0x04,
        connectionRefused = 0x05,
        commandNotSupported = 0x07,
        addressTypeNotSupported = 0x08,
    };

    CheckedSocksProxy(QUrl typed, HostReach::Resolver resolve, QObject* parent = nullptr);
    CheckedSocksProxy(QUrl typed, HostReach::Resolver resolve, Limits limits, QObject* parent);

    // Whether a client from `peer` is served: only one on this machine's loopback.
    static bool servesClientFrom(const QHostAddress& peer);

    // Listens on a free port of `address`; false when it cannot.
    bool listen(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    QHostAddress address() const;
    quint16 port() const;

private:
    void welcome();

    QUrl m_typed;
    HostReach::Resolver m_resolve;
    Limits m_limits;
    QTcpServer m_server;
};
