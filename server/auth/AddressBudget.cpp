#include "AddressBudget.h"

#include <algorithm>
#include <utility>
#include <vector>

double AddressBudget::refilled(const Bucket& bucket, const QDateTime& now) const
{
    const double refill = double(bucket.filledAt.msecsTo(now)) * m_perMinute / 60000.0;
    return std::min(double(m_perMinute), bucket.attempts + std::max(0.0, refill));
}

void AddressBudget::makeRoom(const QDateTime& now)
{
    // A full bucket is what a key that was never seen gets: forgetting it
    // loses nothing, and forgetting nearly full ones loses little. A quarter
    // goes at once, so that room is made seldom.
    std::vector<std::pair<double, QString>> fullness;
    fullness.reserve(size_t(m_buckets.size()));
    for (auto it = m_buckets.cbegin(); it != m_buckets.cend(); ++it) {
        fullness.emplace_back(refilled(it.value(), now), it.key());
    }
    const auto quarter = fullness.begin() + qsizetype(fullness.size() / 4);
    std::nth_element(fullness.begin(), quarter, fullness.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto it = fullness.begin(); it != quarter; ++it) {
        m_buckets.remove(it->second);
    }
}

bool AddressBudget::take(const QString& key, const QDateTime& now)
{
    auto found = m_buckets.find(key);
    if (found == m_buckets.end()) {
        if (m_buckets.size() >= mostKeys) {
            makeRoom(now);
        }
        found = m_buckets.insert(key, Bucket{double(m_perMinute), now});
    }
    Bucket& bucket = found.value();
    bucket.attempts = refilled(bucket, now);
    bucket.filledAt = now;
    if (bucket.attempts < 1) {
        return false;
    }
    bucket.attempts -= 1;
    return true;
}
