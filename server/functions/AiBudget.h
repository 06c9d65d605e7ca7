#pragma once

#include <QString>

#include <optional>

class Database;

// What one user may ask of the AI service in a day (UTC).
struct AiAllowance
{
    qint64 requestsPerDay = 200;
    qint64 tokensPerDay = 1000000; // the sum of the calls' max_tokens
};

// Each user's AI calls of the current day, counted in the database so that
// the count holds across restarts. A call is counted when it is let through,
// whatever the model then answers.
class AiBudget
{
public:
    AiBudget(Database& db, AiAllowance allowance) : m_db(db), m_allowance(allowance) {}

    // Schema version 2's part: the table of each user's calls of a day.
    static void createTable(Database& db);

    // Counts a call asking for maxTokens and answers none; or, when the call
    // would go past the day's allowance, counts nothing and answers the
    // seconds until the next day begins.
    std::optional<qint64> take(const QString& userId, qint64 maxTokens);

private:
    void forgetDaysBefore(const QString& day);

    Database& m_db;
    AiAllowance m_allowance;
    QString m_forgottenBefore; // the day before which no counts are kept
};
