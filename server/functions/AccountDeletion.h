#pragma once

#include <QJsonObject>
#include <QString>

class Database;

// The "delete-account" function: deletes the caller's account with all of
// its rows, its stored objects and the projects of the teams it owns (for
// every member of those teams), in one transaction. What the account made in
// another account's team belongs to the team and passes to its owner: its
// projects there, its invoices of what stays (with their lines and links),
// its tasks, hours and trips in projects of others, and the clients and
// invoice designs the team's rows use. Who did the work stays written in
// each entry, and a timer it runs on such a task stops as its hours. What
// was the account's alone goes with it.
class AccountDeletion
{
public:
    // What the application sends as "confirm"; without it nothing is deleted.
    static const QString confirmWord;

    explicit AccountDeletion(Database& db) : m_db(db) {}

    // Answers {"ok": true} once the account is gone; throws FunctionFailure
    // 400 when the body lacks the confirmation word.
    QJsonObject run(const QString& userId, const QJsonObject& body);

private:
    void deleteAccount(const QString& userId);
    // The account's timers on tasks that stay stop as its own stop would:
    // the time becomes its entry, which the hand-over passes on.
    void stopTimersThatStay(const QString& userId);
    void handOverTeamWork(const QString& userId);
    void handOverInvoices(const QString& userId);

    Database& m_db;
};
