#include "AccountDeletion.h"

#include "FunctionFailure.h"
#include "core/Database.h"
#include "rest/RestSchema.h"
#include "rest/RowQuota.h"
#include "rest/TeamRowsSchema.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Who answers for the rows of the project that `project` names when the
// account ?1 leaves: the owner of the project's team, else the project's
// owner, when that is another account.
QString projectHeir(const QString& project)
{
    return u"(SELECT coalesce(nullif(ht.owner_id, ?1), nullif(hp.user_id, ?1)) FROM projects hp "
           "LEFT JOIN teams ht ON ht.id = hp.team_id WHERE hp.id = %1)"_s.arg(project);
}

} // namespace

const QString AccountDeletion::confirmWord = u"DELETE"_s;

QJsonObject AccountDeletion::run(const QString& userId, const QJsonObject& body)
{
    const QJsonValue confirm = body.value(u"confirm"_s);
    if (!confirm.isString() || confirm.toString() != confirmWord) {
        throw FunctionFailure::badRequest(
            u"The account was not deleted: the body must carry the confirmation word as \"confirm\""_s);
    }
    deleteAccount(userId);
    return {{u"ok"_s, true}};
}

void AccountDeletion::deleteAccount(const QString& userId)
{
    Transaction transaction(m_db);
    // Deleting a team only detaches its projects, but an owner's team goes with its projects.
    m_db.prepare(u"DELETE FROM projects WHERE team_id IN (SELECT id FROM teams WHERE owner_id = ?1)"_s)
        .bind(1, userId)
        .run();
    stopTimersThatStay(userId);
    TeamRowsSchema::beginHandOver(m_db, userId);
    handOverTeamWork(userId);
    TeamRowsSchema::endHandOver(m_db, userId);
    // The account's rows that refer to others of its rows go before those:
    // deleted with the account, the link such a row lost to a row gone first
    // charged its bytes again to the account, whose count was gone by then.
    for (const auto& [table, owner] : {std::pair{u"invoices"_s, u"user_id"_s},
                                       {u"time_entries"_s, u"user_id"_s},
                                       {u"trips"_s, u"user_id"_s},
                                       {u"projects"_s, u"user_id"_s},
                                       {u"clients"_s, u"user_id"_s},
                                       {u"invoice_templates"_s, u"user_id"_s},
                                       {u"teams"_s, u"owner_id"_s}}) {
        m_db.prepare(u"DELETE FROM %1 WHERE %2 = ?1"_s.arg(table, owner)).bind(1, userId).run();
    }
    // Every other row, session, identity and stored object of the account goes with it.
    m_db.prepare(u"DELETE FROM auth_users WHERE id = ?1"_s).bind(1, userId).run();
    transaction.commit();
}

void AccountDeletion::stopTimersThatStay(const QString& userId)
{
    const QString runs =
        u"FROM tasks k WHERE k.started_by = ?1 AND k.status = 'in_progress' AND k.started_at IS NOT NULL "
        "AND %1 IS NOT NULL"_s.arg(projectHeir(u"k.project_id"_s));
    const QString seconds =
        u"max(0, CAST((julianday(%1) - julianday(k.started_at)) * 86400 AS INTEGER))"_s.arg(
            RestSchema::nowExpression());
    m_db.prepare(u"INSERT INTO time_entries (id, user_id, task_id, project_id, started_at, ended_at, "
                 "duration_seconds, logged_by_user_id, logged_by_email) "
                 "SELECT %1, ?1, k.id, k.project_id, k.started_at, %2, %3, ?1, "
                 "(SELECT email FROM auth_users WHERE id = ?1) %4 AND %3 > 0 ON CONFLICT DO NOTHING"_s.arg(
                     RestSchema::uuidExpression(), RestSchema::nowExpression(), seconds, runs))
        .bind(1, userId)
        .run();
    m_db.prepare(u"UPDATE tasks SET status = 'not_started', started_at = NULL, started_by = NULL, "
                 "time_spent_seconds = time_spent_seconds + (SELECT %1 FROM tasks k WHERE k.id = tasks.id), "
                 "updated_at = row_stamp_after(updated_at) WHERE id IN (SELECT k.id %2)"_s.arg(seconds, runs))
        .bind(1, userId)
        .run();
}

void AccountDeletion::handOverTeamWork(const QString& userId)
{
    const auto run = [this, &userId](const QString& sql) { m_db.prepare(sql).bind(1, userId).run(); };
    const QString stamp = u"updated_at = row_stamp_after(updated_at)"_s;
    run(u"UPDATE projects SET user_id = (SELECT t.owner_id FROM teams t WHERE t.id = projects.team_id), %1 "
        "WHERE user_id = ?1 AND EXISTS (SELECT 1 FROM teams t WHERE t.id = projects.team_id AND t.owner_id <> ?1)"_s
            .arg(stamp));
    handOverInvoices(userId);
    run(u"UPDATE projects SET user_id = (SELECT i.user_id FROM time_entries e "
        "JOIN invoice_entries l ON l.time_entry_id = e.id JOIN invoices i ON i.id = l.invoice_id "
        "WHERE e.project_id = projects.id AND i.user_id <> ?1 ORDER BY l.id LIMIT 1), %1 "
        "WHERE user_id = ?1 AND EXISTS (SELECT 1 FROM time_entries e "
        "JOIN invoice_entries l ON l.time_entry_id = e.id JOIN invoices i ON i.id = l.invoice_id "
        "WHERE e.project_id = projects.id AND i.user_id <> ?1)"_s.arg(stamp));
    for (const QString& table : {u"tasks"_s, u"time_entries"_s}) {
        const QString heir = projectHeir(table + u".project_id"_s);
        run(u"UPDATE %1 SET user_id = %2, %3 WHERE user_id = ?1 AND %2 IS NOT NULL"_s.arg(table, heir,
                                                                                          stamp));
    }
    const QString tripHeir =
        u"coalesce(%1, (SELECT i.user_id FROM invoice_trips l JOIN invoices i ON i.id = l.invoice_id "
        "WHERE l.trip_id = trips.id AND i.user_id <> ?1))"_s.arg(projectHeir(u"trips.project_id"_s));
    run(u"UPDATE trips SET user_id = %1, %2 WHERE user_id = ?1 AND %1 IS NOT NULL"_s.arg(tripHeir, stamp));
    const QString clientHeir =
        u"coalesce((SELECT t.owner_id FROM teams t WHERE t.id = clients.team_id AND t.owner_id <> ?1), "
        "(SELECT i.user_id FROM invoices i WHERE i.client_id = clients.id AND i.user_id <> ?1 ORDER BY i.id "
        "LIMIT 1), "
        "(SELECT r.user_id FROM trips r WHERE r.client_id = clients.id AND r.user_id <> ?1 ORDER BY r.id LIMIT 1))"_s;
    run(u"UPDATE clients SET user_id = %1, %2 WHERE user_id = ?1 AND %1 IS NOT NULL"_s.arg(clientHeir,
                                                                                           stamp));
    const QString designHeir =
        u"coalesce((SELECT t.owner_id FROM teams t WHERE t.id = invoice_templates.team_id AND t.owner_id <> "
        u"?1), "
        "(SELECT i.user_id FROM invoices i WHERE i.template_id = invoice_templates.id AND i.user_id <> ?1 "
        "ORDER BY i.id LIMIT 1))"_s;
    run(u"UPDATE invoice_templates SET user_id = %1, source_path = NULL, %2 WHERE user_id = ?1 AND %1 IS NOT NULL"_s
            .arg(designHeir, stamp));
}

void AccountDeletion::handOverInvoices(const QString& userId)
{
    // An invoice of another account's team goes to that team's owner, else
    // one of a project that stays, or billing hours or trips of one, to whoever answers for it.
    Statement heirs = m_db.prepare(
        u"SELECT i.id, coalesce((SELECT t.owner_id FROM teams t WHERE t.id = i.team_id AND t.owner_id <> "
        u"?1), %1, "
        "(SELECT %2 FROM invoice_entries l JOIN time_entries e ON e.id = l.time_entry_id "
        "WHERE l.invoice_id = i.id AND %2 IS NOT NULL ORDER BY l.id LIMIT 1), "
        "(SELECT %3 FROM invoice_trips l JOIN trips r ON r.id = l.trip_id "
        "WHERE l.invoice_id = i.id AND %3 IS NOT NULL ORDER BY l.id LIMIT 1)) FROM invoices i WHERE i.user_id = ?1"_s
            .arg(projectHeir(u"i.project_id"_s), projectHeir(u"e.project_id"_s),
                 projectHeir(u"r.project_id"_s)));
    heirs.bind(1, userId);
    QList<std::pair<QString, QString>> handed;
    while (heirs.step()) {
        if (!heirs.isNull(1))
            handed.append({heirs.text(0), heirs.text(1)});
    }
    // The lines are counted to their invoice's owner, which their triggers do not see change.
    Statement moveLines = m_db.prepare(
        u"UPDATE account_row_bytes SET bytes = bytes + CASE WHEN user_id = ?1 THEN -1 ELSE 1 END * "
        "(SELECT coalesce(sum(%1), 0) FROM invoice_lines line WHERE line.invoice_id = ?3) "
        "WHERE user_id IN (?1, ?2)"_s.arg(RowQuota::invoiceLineBytes(m_db, u"line"_s)));
    Statement handOver =
        m_db.prepare(u"UPDATE invoices SET user_id = ?2, pdf_path = NULL, "
                     "updated_at = row_stamp_after(updated_at) WHERE id = ?3 AND user_id = ?1"_s);
    for (const auto& [invoice, heir] : handed) {
        moveLines.bind(1, userId).bind(2, heir).bind(3, invoice).run();
        moveLines.reset();
        handOver.bind(1, userId).bind(2, heir).bind(3, invoice).run();
        handOver.reset();
    }
}
