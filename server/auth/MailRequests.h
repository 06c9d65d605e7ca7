#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// When each address last asked for a mail, whether or not it has an account:
// a second ask within the minute is refused alike for every address, so that
// the refusal tells nothing about which accounts exist. Asks older than a
// minute are forgotten; beyond `mostAddresses`, the oldest go first (an
// address forgotten early may only get its next mail sooner).
class MailRequests
{
public:
    static constexpr qint64 minimumSecondsBetween = 60;
    static constexpr qsizetype mostAddresses = 16384;

    // Counts the ask of the key (an address and a kind of mail) and returns
    // 0; when the key asked less than a minute ago, the whole seconds it must
    // still wait, and the ask is not counted.
    int take(const QString& key, const QDateTime& now);
    qsizetype size() const { return m_asked.size(); }

private:
    void makeRoom(const QDateTime& now);

    QHash<QString, QDateTime> m_asked;
};
