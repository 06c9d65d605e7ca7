#include "SignInThrottle.h"

#include <algorithm>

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
    QList<QDateTime>& failures = m_failures[email.toLower()];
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
