#pragma once

#include "PeerLoad.h"

#include <chrono>

// What the connections that have not presented the server's key hold of it
// together (request bodies, answers left unread), and the pace at which
// their requests are served: a share of its own, apart from what the
// connections that have presented the key hold.
class KeylessShare
{
public:
    using Clock = std::chrono::steady_clock;

    // `requestsPerSecond` are served on average, and as many at once after a pause.
    explicit KeylessShare(int requestsPerSecond);

    PeerLoad& load() { return m_load; }
    const PeerLoad& load() const { return m_load; }

    // Takes a turn for one request: zero when it may be served now, else how
    // long until the next turn comes (the request waits for it).
    std::chrono::milliseconds takeTurn(Clock::time_point now = Clock::now());

private:
    PeerLoad m_load;
    double m_rate;
    double m_turns;
    Clock::time_point m_counted;
};
