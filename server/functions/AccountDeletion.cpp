#include "AccountDeletion.h"

#include "FunctionFailure.h"
#include "core/Database.h"

#include <utility>

using namespace Qt::StringLiterals;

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
    handOverProjectWork(userId);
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

void AccountDeletion::handOverProjectWork(const QString& userId)
{
    // The owner of the project a row is in, when that is another account.
    const QString projectOwner =
        u"(SELECT p.user_id FROM projects p WHERE p.id = %1.project_id AND p.user_id <> ?1)"_s;
    m_db.prepare(u"UPDATE tasks SET user_id = %1, updated_at = row_stamp_after(updated_at) "
                 "WHERE user_id = ?1 AND %1 IS NOT NULL"_s.arg(projectOwner.arg(u"tasks"_s)))
        .bind(1, userId)
        .run();
    // An entry the owner holds of the same task and start already counts that time.
    const QString entryOwner = projectOwner.arg(u"time_entries"_s);
    m_db.prepare(u"UPDATE time_entries SET user_id = %1, updated_at = row_stamp_after(updated_at) "
                 "WHERE user_id = ?1 AND %1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM time_entries held "
                 "WHERE held.user_id = %1 AND held.task_id = time_entries.task_id "
                 "AND held.started_at = time_entries.started_at)"_s.arg(entryOwner))
        .bind(1, userId)
        .run();
    const QString invoiceOwner =
        u"(SELECT i.user_id FROM invoice_trips l JOIN invoices i ON i.id = l.invoice_id "
        "WHERE l.trip_id = trips.id AND i.user_id <> ?1)"_s;
    m_db.prepare(u"UPDATE trips SET user_id = %1, updated_at = row_stamp_after(updated_at) "
                 "WHERE user_id = ?1 AND %1 IS NOT NULL"_s.arg(invoiceOwner))
        .bind(1, userId)
        .run();
}
