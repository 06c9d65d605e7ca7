#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// How much costly work (a password hashed or checked) may be done for each
// key (a client address, or an account's e-mail address): a bucket of
// `perMinute` attempts per key that fills again at that rate, so a burst
// passes and a flood is refused before it takes the server's time from
// everyone else.
class AddressBudget
{
public:
    explicit AddressBudget(int perMinute) : m_perMinute(perMinute) {}

    // Takes one attempt from the key's bucket; false when it is empty.
    bool take(const QString& key, const QDateTime& now);

    // Keys followed at most; a new key beyond them makes room by forgetting
    // the fullest quarter of the buckets, so that an emptied one stays.
    static constexpr qsizetype mostKeys = 4096;

private:
    struct Bucket
    {
        double attempts = 0;
        QDateTime filledAt;
    };

    // The bucket's attempts as of now.
    double refilled(const Bucket& bucket, const QDateTime& now) const;
    void makeRoom(const QDateTime& now);

    int m_perMinute;
    QHash<QString, Bucket> m_buckets;
};
