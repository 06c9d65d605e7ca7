#include "AiBudget.h"

#include "core/Database.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

void AiBudget::createTable(Database& db)
{
    db.execute(u"CREATE TABLE ai_usage ("
               "user_id TEXT NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE, "
               "day TEXT NOT NULL, "
               "requests INTEGER NOT NULL, "
               "tokens INTEGER NOT NULL, "
               "PRIMARY KEY (user_id, day))"_s);
}

std::optional<qint64> AiBudget::take(const QString& userId, qint64 maxTokens)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString day = now.date().toString(Qt::ISODate);
    if (day != m_forgottenBefore) {
        forgetDaysBefore(day);
    }
    // One statement counts and checks at once: the row changes only while
    // the call still fits the day's allowance.
    m_db.prepare(u"INSERT INTO ai_usage (user_id, day, requests, tokens) VALUES (?1, ?2, 0, 0) "
                 "ON CONFLICT (user_id, day) DO NOTHING"_s)
        .bind(1, userId)
        .bind(2, day)
        .run();
    m_db.prepare(u"UPDATE ai_usage SET requests = requests + 1, tokens = tokens + ?3 "
                 "WHERE user_id = ?1 AND day = ?2 AND requests + 1 <= ?4 AND tokens + ?3 <= ?5"_s)
        .bind(1, userId)
        .bind(2, day)
        .bind(3, maxTokens)
        .bind(4, m_allowance.requestsPerDay)
        .bind(5, m_allowance.tokensPerDay)
        .run();
    if (m_db.changes() == 1) {
        return std::nullopt;
    }
    const QDateTime nextDay(now.date().addDays(1), QTime(0, 0), QTimeZone::utc());
    return std::max<qint64>(1, now.secsTo(nextDay));
}

void AiBudget::forgetDaysBefore(const QString& day)
{
    m_db.prepare(u"DELETE FROM ai_usage WHERE day < ?1"_s).bind(1, day).run();
    m_forgottenBefore = day;
}
