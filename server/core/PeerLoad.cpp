#include "PeerLoad.h"

QString PeerLoad::busiest() const
{
    QString busiest;
    int most = 0;
    for (auto it = m_peers.cbegin(); it != m_peers.cend(); ++it) {
        if (it->connections > most) {
            most = it->connections;
            busiest = it.key();
        }
    }
    return busiest;
}

void PeerLoad::addConnection(const QString& peer, int count)
{
    const auto entry = m_peers.insert(peer, m_peers.value(peer));
    entry->connections += count;
    m_connections += count;
    forgetIfIdle(entry);
}

void PeerLoad::addBodyBytes(const QString& peer, qint64 bytes)
{
    const auto entry = m_peers.insert(peer, m_peers.value(peer));
    entry->bodyBytes += bytes;
    m_bodyBytes += bytes;
    forgetIfIdle(entry);
}

void PeerLoad::addUnsentBytes(const QString& peer, qint64 bytes)
{
    const auto entry = m_peers.insert(peer, m_peers.value(peer));
    entry->unsentBytes += bytes;
    m_unsentBytes += bytes;
    forgetIfIdle(entry);
}

void PeerLoad::forgetIfIdle(QHash<QString, Held>::iterator entry)
{
    if (entry->connections == 0 && entry->bodyBytes == 0 && entry->unsentBytes == 0) {
        m_peers.erase(entry);
    }
}
