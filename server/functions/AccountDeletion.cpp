#include "AccountDeletion.h"

#include "FunctionFailure.h"
#include "core/Database.h"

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
    // Every row, session, identity and stored object of the account goes with it.
    m_db.prepare(u"DELETE FROM auth_users WHERE id = ?1"_s).bind(1, userId).run();
    transaction.commit();
}
