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

    // The connection of the address that gives its slot up most readily, or
    // none when every one of them is serving a request.
    HttpConnection* readiestToYield(const QString& peer) const;
    // The connection longest open that has not presented the server's key
    // and is not serving a request, of the address that holds the most
    // connections (as `load` counts them) among those that have one; of
    // `peer` alone when it is given. None when there is no such connection.
    HttpConnection* withoutKeyToYield(const PeerLoad& load, const QString& peer = {}) const;

private:
    // The connection of the list longest open that has not presented the key
    // and is not serving a request, or none.
    static HttpConnection* oldestWithoutKey(const QList<HttpConnection*>& connections);

    QHash<QString, QList<HttpConnection*>> m_byPeer;
};
