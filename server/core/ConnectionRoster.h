#pragma once

#include <QHash>
#include <QList>
#include <QString>

class HttpConnection;
class PeerLoad;

// The open HTTP connections by client address, in the order they were
// opened, so that a full server can close one to make room for another.
class ConnectionRoster
{
public:
    void add(const QString& peer, HttpConnection* connection);
    void remove(const QString& peer, HttpConnection* connection);

    // Of the connections of the address that may give way
    // (HttpConnection::mayGiveWayToKeyed), the one that gives its slot up
    // most readily; none when there is none. A connection that presented the
    // server's key, or a new one whose first request has not arrived yet, is
    // never chosen.
    HttpConnection* readiestToYield(const QString& peer) const;
    // The connection longest open that may give way to one that presents
    // the server's key (HttpConnection::mayGiveWayToKeyed), of the address
    // that holds the most connections (as `load` counts them) among those that
    // have one; of `peer` alone when it is given. None when there is no such connection.
    HttpConnection* withoutKeyToYield(const PeerLoad& load, const QString& peer = {}) const;
    // Connections that sent a request without the key and have not presented it since.
    int keylessCount() const;
    // Of those, the one that gives its slot up most readily (the longest open
    // among them) other than `except`, of the address that has the most of
    // them; none when every one is serving a request or sending an answer.
    HttpConnection* keylessToYield(const HttpConnection* except) const;

private:
    // The connection of the list longest open that may give way to one that
    // presents the key, or none.
    static HttpConnection* oldestWithoutKey(const QList<HttpConnection*>& connections);

    QHash<QString, QList<HttpConnection*>> m_byPeer;
};
