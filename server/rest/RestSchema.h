#pragma once

#include <QStringList>

class Database;

// The tables, the view and the triggers behind the row interface. Column types
// are written as Postgres names them (uuid, text, timestamptz, date, boolean,
// bigint, double precision, jsonb); the row interface reads them back from the
// database to know how to check and answer each column.
namespace RestSchema {

// Registers the SQL functions the schema's defaults and triggers call; every
// connection that writes needs them.
void installFunctions(Database& db);

// Makes the tables of schema version 1 (DataFileSchema runs it and the steps
// after it); tables of an earlier release are made anew with their rows, so
// that they take this version's defaults. The auth schema (auth_users) must
// exist.
void create(Database& db);

// Schema version 2's part: who sent an invitation (team_members.invited_by),
// the declines it met, and the triggers that bound invitations by them.
void addInvitationBounds(Database& db);

// Open invitations one account may have sent, and the declines of one
// invitee after which an inviter cannot invite it again; kept as server
// settings, which the triggers read.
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
