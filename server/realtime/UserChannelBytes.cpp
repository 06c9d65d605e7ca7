#include "UserChannelBytes.h"

bool UserChannelBytes::take(const QString& userId, qint64 bytes)
{
    qint64& held = m_held[userId];
    if (held + bytes > m_limit) {
        if (held == 0) {
            m_held.remove(userId);
        }
        return false;
    }
    held += bytes;
    return true;
}

void UserChannelBytes::giveBack(const QString& userId, qint64 bytes)
{
    const auto held = m_held.find(userId);
    if (held != m_held.end() && (*held -= bytes) <= 0) {
        m_held.erase(held);
    }
}
