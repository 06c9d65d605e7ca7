#include "KeylessShare.h"

#include <algorithm>
#include <cmath>

KeylessShare::KeylessShare(int requestsPerSecond)
    : m_rate(std::max(requestsPerSecond, 1)), m_turns(m_rate), m_counted(Clock::now())
{}

std::chrono::milliseconds KeylessShare::takeTurn(Clock::time_point now)
{
    const double seconds = std::chrono::duration<double>(now - m_counted).count();
    if (seconds > 0) {
        m_turns = std::min(m_rate, m_turns + seconds * m_rate);
        m_counted = now;
    }
    if (m_turns >= 1) {
        m_turns -= 1;
        return std::chrono::milliseconds(0);
    }
    return std::chrono::milliseconds(qint64(std::ceil((1 - m_turns) / m_rate * 1000)));
}
