#include "SignInThrottle.h"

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
    return found->size() >= maxFailures;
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
    const QDateTime cutoff = now.addSecs(-windowSeconds);
    failures.removeIf([&cutoff](const QDateTime& when) { return when <= cutoff; });
}
