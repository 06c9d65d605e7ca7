#pragma once

#include <QHash>
#include <QList>
#include <QString>

class HttpConnection;

// The open HTTP connections by client address, so that a full server can
// close one of the address that holds the most connections to make room for
// an address that holds fewer.
class ConnectionRoster
{
public:
    void add(const QString& peer, HttpConnection* connection);
    void remove(const QString& peer, HttpConnection* connection);

    // The connection of the address that gives its slot up most readily, or
    // none when every one of them is serving a request.
    HttpConnection* readiestToYield(const QString& peer) const;

private:
    QHash<QString, QList<HttpConnection*>> m_byPeer;
};
