#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// How much costly work (a password hashed or checked) each client address
// may have done: a bucket of `perMinute` attempts per address that fills
// again at that rate, so a burst passes and a flood from one address is
// refused before it takes the server's time from everyone else.
class AddressBudget
{
public:
    explicit AddressBudget(int perMinute) : m_perMinute(perMinute) {}

    // Takes one attempt from the address's bucket; false when it is empty.
    bool take(const QString& address, const QDateTime& now);

private:
    struct Bucket
    {
        double attempts = 0;
        QDateTime filledAt;
    };

    int m_perMinute;
    QHash<QString, Bucket> m_buckets;
};
