#pragma once

#include <QString>

class Database;

// The schema version of a data file (SQLite's user_version) and the steps that
// carry a file forward to the version this server writes. Version 0 is a new
// file, or one of the release before versions were kept.
namespace DataFileSchema {

// The version this server writes.
int latestVersion();

// Throws a DatabaseError that says so when the file at `path` is of a newer
// version; reads it without opening it for writing, so that such a file is
// left exactly as it is. A missing file passes.
void refuseNewer(const QString& path);

// Runs, in one transaction, the steps from the file's version to the latest;
// on any failure the file stays as it was. Then starts row_stamp() after the
// greatest stamp stored.
void open(Database& db);

} // namespace DataFileSchema
