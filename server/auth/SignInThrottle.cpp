#include "SignInThrottle.h"

#include <algorithm>
#include <utility>
#include <vector>

bool SignInThrottle::isBlocked(const QString& email, const QDateTime& now)
{
    const auto found = m_failures.find(email.toLower());
    if (found == m_failures.end()) {
        return false;
    }
    forgetOld(*found, now);
    if (found->isEmpty()) {
        m_failures.erase(found);
        return false;
    }
    const QDateTime recent = now.addSecs(-windowSeconds);
    return std::count_if(found->begin(), found->end(),
                         [&](const QDateTime& when) { return when > recent; }) >= maxFailures;
}

bool SignInThrottle::isExhausted(const QString& email, const QDateTime& now)
{
    const auto found = m_failures.find(email.toLower());
    if (found == m_failures.end()) {
        return false;
    }
    forgetOld(*found, now);
    return found->size() >= m_failureBudget;
}

void SignInThrottle::recordFailure(const QString& email, const QDateTime& now)
{
    const QString key = email.toLower();
    if (!m_failures.contains(key) && m_failures.size() >= mostAddresses) {
        makeRoom(now);
    }
    QList<QDateTime>& failures = m_failures[key];
    forgetOld(failures, now);
    failures.append(now);
}

void SignInThrottle::clear(const QString& email)
{
    m_failures.remove(email.toLower());
}

void SignInThrottle::forgetOld(QList<QDateTime>& failures, const QDateTime& now) const
{
    const QDateTime cutoff = now.addSecs(-budgetSeconds);
    failures.removeIf([&cutoff](const QDateTime& when) { return when <= cutoff; });
}

void SignInThrottle::makeRoom(const QDateTime& now)
{
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        forgetOld(*it, now);
        it = it->isEmpty() ? m_failures.erase(it) : std::next(it);
    }
    if (m_failures.size() < mostAddresses) {
        return;
    }
    // An account that is being guessed at has many failures: it stays.
    std::vector<std::pair<qsizetype, QString>> counts;
    counts.reserve(size_t(m_failures.size()));
    for (auto it = m_failures.cbegin(); it != m_failures.cend(); ++it) {
        counts.emplace_back(it->size(), it.key());
    }
    const auto quarter = counts.begin() + qsizetype(counts.size() / 4);
    std::nth_element(counts.begin(), quarter, counts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = counts.begin(); it != quarter; ++it) {
        m_failures.remove(it->second);
    }
}
