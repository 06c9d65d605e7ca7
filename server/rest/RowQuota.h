#pragma once

#include <QString>

class Database;

// The bytes of rows each account keeps, counted by triggers on the tables an
// account owns rows of (account_row_bytes): the bytes of a row's values and
// 64 for the row itself, charged to its owner; the lines of an invoice to
// the invoice's owner. An insert or update that takes its owner past the
// quota, and grows the row, is refused with 54000 (413); deletes and
// shrinking updates always pass.
namespace RowQuota {

// Creates the counter and its triggers for the tables' present columns and
// counts every account's rows again; the row interface's schema must exist.
// Schema version 2 runs it; a later step that changes the columns of a table
// listed here, or makes one anew, runs it again.
void install(Database& db);
void setBytesPerUser(Database& db, qint64 bytes);

// The bytes an invoice line (the row `alias` names) is counted at, as an SQL
// expression: for moving the lines of an invoice that passes to another
// owner, which the triggers, keyed on the lines, do not see.
QString invoiceLineBytes(Database& db, const QString& alias);

} // namespace RowQuota
