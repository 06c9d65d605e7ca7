#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// Counts failed password sign-ins per e-mail address, from any client
// address. After too many within a few minutes, further wrong passwords for
// that address are refused for a while (the right one still gets in); after
// the account's budget of failures within an hour, every password for it is
// refused until the oldest failure ages out, so that guessing has a limit.
// Addresses whose failures have all aged out are forgotten; beyond
// `mostAddresses`, those with the fewest failures go first.
class SignInThrottle
{
public:
    static constexpr int maxFailures = 10;
    static constexpr qint64 windowSeconds = 300;
    static constexpr qint64 budgetSeconds = 3600;
    static constexpr qsizetype mostAddresses = 16384;

    explicit SignInThrottle(int failureBudget) : m_failureBudget(failureBudget) {}

    // Whether wrong passwords for the address are refused now.
    bool isBlocked(const QString& email, const QDateTime& now);
    // Whether the account has used its budget of failures: no password is checked.
    bool isExhausted(const QString& email, const QDateTime& now);
    void recordFailure(const QString& email, const QDateTime& now);
    void clear(const QString& email);
    qsizetype addressCount() const { return m_failures.size(); }

private:
    void forgetOld(QList<QDateTime>& failures, const QDateTime& now) const;
    // Forgets every address without a failure within the budget's hour and,
    // if that is not enough, the quarter with the fewest failures.
    void makeRoom(const QDateTime& now);

    int m_failureBudget;
    QHash<QString, QList<QDateTime>> m_failures; // by lower-case address, within budgetSeconds
};
