#include "ConnectionRoster.h"

#include "HttpConnection.h"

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
