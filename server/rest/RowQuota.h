#pragma once

#include <QtGlobal>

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

} // namespace RowQuota
