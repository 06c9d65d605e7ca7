#include "ConnectionRoster.h"

#include "HttpConnection.h"
#include "PeerLoad.h"

void ConnectionRoster::add(const QString& peer, HttpConnection* connection)
{
    m_byPeer[peer].append(connection);
}

void ConnectionRoster::remove(const QString& peer, HttpConnection* connection)
{
    const auto found = m_byPeer.find(peer);
    if (found == m_byPeer.end()) {
        return;
    }
    found->removeOne(connection);
    if (found->isEmpty()) {
        m_byPeer.erase(found);
    }
}

HttpConnection* ConnectionRoster::readiestToYield(const QString& peer) const
{
    HttpConnection* readiest = nullptr;
    int readiestRank = 0;
    for (HttpConnection* connection : m_byPeer.value(peer)) {
        const std::optional<int> rank = connection->slotYieldRank();
        if (rank && (!readiest || *rank < readiestRank)) {
            readiest = connection;
            readiestRank = *rank;
        }
    }
    return readiest;
}

HttpConnection* ConnectionRoster::withoutKeyToYield(const PeerLoad& load, const QString& peer) const
{
    if (!peer.isEmpty()) {
        return oldestWithoutKey(m_byPeer.value(peer));
    }
    HttpConnection* chosen = nullptr;
    int most = 0;
    for (auto it = m_byPeer.cbegin(); it != m_byPeer.cend(); ++it) {
        const int held = load.of(it.key()).connections;
        if (held <= most) {
            continue;
        }
        if (HttpConnection* found = oldestWithoutKey(it.value())) {
            chosen = found;
            most = held;
        }
    }
    return chosen;
}

HttpConnection* ConnectionRoster::oldestWithoutKey(const QList<HttpConnection*>& connections)
{
    for (HttpConnection* connection : connections) {
        if (!connection->hasPresentedKey() && connection->slotYieldRank()) {
            return connection;
        }
    }
    return nullptr;
}
