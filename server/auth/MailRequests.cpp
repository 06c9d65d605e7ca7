#include "MailRequests.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

int MailRequests::take(const QString& key, const QDateTime& now)
{
    const auto found = m_asked.constFind(key);
    if (found != m_asked.constEnd()) {
        const double elapsed = double(found->msecsTo(now)) / 1000.0;
        if (elapsed < double(minimumSecondsBetween)) {
            return std::max(1, int(std::ceil(double(minimumSecondsBetween) - elapsed)));
        }
    } else if (m_asked.size() >= mostAddresses) {
        makeRoom(now);
    }
    m_asked.insert(key, now);
    return 0;
}

void MailRequests::makeRoom(const QDateTime& now)
{
    const QDateTime cutoff = now.addSecs(-minimumSecondsBetween);
    m_asked.removeIf([&cutoff](const auto& entry) { return entry.value() <= cutoff; });
    if (m_asked.size() < mostAddresses) {
        return;
    }
    std::vector<std::pair<QDateTime, QString>> asks;
    asks.reserve(size_t(m_asked.size()));
    for (auto it = m_asked.cbegin(); it != m_asked.cend(); ++it) {
        asks.emplace_back(it.value(), it.key());
    }
    const auto half = asks.begin() + qsizetype(asks.size() / 2);
    std::nth_element(asks.begin(), half, asks.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = asks.begin(); it != half; ++it) {
        m_asked.remove(it->second);
    }
}
