#pragma once

#include <QHash>
#include <QString>

// What the clients at each address hold of the server, and all of them
// together: open connections (realtime sockets included), the request bodies
// that have arrived but are not handled yet, and the answers that wait for the
// client to read them. An address without any is forgotten.
class PeerLoad
{
public:
    struct Held
    {
        int connections = 0;
        qint64 bodyBytes = 0;
        qint64 unsentBytes = 0;
    };

    Held of(const QString& peer) const { return m_peers.value(peer); }
    int connections() const { return m_connections; }
    qint64 bodyBytes() const { return m_bodyBytes; }
    qint64 unsentBytes() const { return m_unsentBytes; }

    // The address with the most open connections; empty when there is none.
    QString busiest() const;

    void addConnection(const QString& peer, int count);
    void addBodyBytes(const QString& peer, qint64 bytes);
    void addUnsentBytes(const QString& peer, qint64 bytes);

private:
    void forgetIfIdle(QHash<QString, Held>::iterator entry);

    QHash<QString, Held> m_peers;
    int m_connections = 0;
    qint64 m_bodyBytes = 0;
    qint64 m_unsentBytes = 0;
};
