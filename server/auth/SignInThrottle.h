#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// Counts failed password sign-ins per e-mail address; after too many within
// a few minutes, further attempts for that address are refused for a while.
class SignInThrottle
{
public:
    static constexpr int maxFailures = 10;
    static constexpr qint64 windowSeconds = 300;

    bool isBlocked(const QString& email, const QDateTime& now);
    void recordFailure(const QString& email, const QDateTime& now);
    void clear(const QString& email);

private:
    void forgetOld(QList<QDateTime>& failures, const QDateTime& now) const;

    QHash<QString, QList<QDateTime>> m_failures; // by lower-case address
};
