#pragma once

#include <QString>

class Database;

// Schema version 8: a team's rows outlive its members.
//
// Who did the work of a time entry (logged_by_user_id, logged_by_email) is a
// field of its own: it names its author without referring to the account,
// so that it outlives it, and the key that refuses a timer stop sent twice is
// its author's, task and start. Entries of earlier files get an author once:
// their user, where they name none or that user's address; an entry that an
// earlier hand-over gave a project's owner still names its former author's
// address, and gets an id of its own for it (formerMemberId).
//
// An invoice that passes to another account with a leaving member's
// (AccountDeletion) keeps its number, also one that account holds itself, and
// stays void when it was; only new and renamed invoices are held to the
// numbers their user holds.
namespace TeamRowsSchema {

void install(Database& db);

// The author id of the entries a former member logged, by the address they
// name: the same for every entry of that address, on this server and on the
// hosted backend.
QString formerMemberId(const QString& email);

// The account whose rows are being handed over, for the invoice rules above,
// until the hand-over ends.
void beginHandOver(Database& db, const QString& userId);
void endHandOver(Database& db, const QString& userId);

} // namespace TeamRowsSchema
