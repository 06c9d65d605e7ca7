#include "AddressBudget.h"

#include <algorithm>

bool AddressBudget::take(const QString& address, const QDateTime& now)
{
    constexpr qsizetype mostAddresses = 4096;
    if (m_buckets.size() >= mostAddresses && !m_buckets.contains(address)) {
        m_buckets.clear(); // full buckets are all that is lost
    }
    auto found = m_buckets.find(address);
    if (found == m_buckets.end()) {
        found = m_buckets.insert(address, Bucket{double(m_perMinute), now});
    }
    Bucket& bucket = found.value();
    const double refill = double(bucket.filledAt.msecsTo(now)) * m_perMinute / 60000.0;
    bucket.attempts = std::min(double(m_perMinute), bucket.attempts + std::max(0.0, refill));
    bucket.filledAt = now;
    if (bucket.attempts < 1) {
        return false;
    }
    bucket.attempts -= 1;
    return true;
}
