#pragma once

#include <QStringList>

class Database;

// The tables, the view and the triggers behind the row interface. Column types
// are written as Postgres names them (uuid, text, timestamptz, date, boolean,
// bigint, double precision, jsonb); the row interface reads them back from the
// database to know how to check and answer each column.
namespace RestSchema {

// Creates everything that is missing; the auth schema (auth_users) must exist.
void create(Database& db);

// Open invitations one account may have sent, and the declines of one
// invitee after which an inviter cannot invite it again.
struct InvitationBounds
{
    qint64 openPerInviter = 50;
    qint64 declinesThatStopAnInviter = 2;
};
void setInvitationBounds(Database& db, const InvitationBounds& bounds);

// Tables and views that the row interface serves, in the order they are created.
const QStringList& relations();

// The stored form of "now" and of a new UUID, as SQL expressions, for
// statements of other parts that write these tables.
QString nowExpression();
QString uuidExpression();

} // namespace RestSchema
