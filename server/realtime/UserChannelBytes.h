#pragma once

#include <QHash>
#include <QString>

// The bytes that each user's channels hold on all sockets of the feed
// together, within one limit per user.
class UserChannelBytes
{
public:
    explicit UserChannelBytes(qint64 limit) : m_limit(limit) {}

    // Counts the bytes to the user; false, counting nothing, when they would
    // take the user beyond the limit.
    bool take(const QString& userId, qint64 bytes);
    void giveBack(const QString& userId, qint64 bytes);

private:
    qint64 m_limit;
    QHash<QString, qint64> m_held;
};
