#include "ConnectionRoster.h"

#include "HttpConnection.h"
#include "PeerLoad.h"

#include <algorithm>
#include <chrono>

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
    const auto now = std::chrono::steady_clock::now();
    HttpConnection* readiest = nullptr;
    int readiestRank = 0;
    for (HttpConnection* connection : m_byPeer.value(peer)) {
        const std::optional<int> rank = connection->slotYieldRank();
        if (rank && connection->mayGiveWayToKeyed(now) && (!readiest || *rank < readiestRank)) {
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
    const auto now = std::chrono::steady_clock::now();
    for (HttpConnection* connection : connections) {
        if (connection->mayGiveWayToKeyed(now)) {
            return connection;
        }
    }
    return nullptr;
}

int ConnectionRoster::keylessCount() const
{
    int count = 0;
    for (const QList<HttpConnection*>& connections : m_byPeer) {
        count += int(std::count_if(connections.begin(), connections.end(),
                                   [](const HttpConnection* connection) { return connection->isKeyless(); }));
    }
    return count;
}

HttpConnection* ConnectionRoster::keylessToYield(const HttpConnection* except) const
{
    HttpConnection* chosen = nullptr;
    qsizetype most = 0;
    for (const QList<HttpConnection*>& connections : m_byPeer) {
        HttpConnection* readiest = nullptr;
        int readiestRank = 0;
        qsizetype keyless = 0;
        for (HttpConnection* connection : connections) {
            if (!connection->isKeyless()) {
                continue;
            }
            ++keyless;
            const std::optional<int> rank = connection->slotYieldRank();
            if (connection != except && rank && (!readiest || *rank < readiestRank)) {
                readiest = connection;
                readiestRank = *rank;
            }
        }
        if (readiest && keyless > most) {
            chosen = readiest;
            most = keyless;
        }
    }
    return chosen;
}
