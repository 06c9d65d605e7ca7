#pragma once

#include "core/Database.h"

#include <QString>

#include <functional>

// The schema version of a data file (SQLite's user_version) and the steps that
// carry a file forward to the version this server writes. Version 0 is a new
// file, or one of the release before versions were kept.
namespace DataFileSchema {

// The version this server writes.
int latestVersion();

// A data file of a newer version than this server writes.
class NewerFile : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// Throws NewerFile when the file at `path` is of a newer
// version; reads it without opening it for writing, so that such a file is
// left exactly as it is. A missing file passes.
void refuseNewer(const QString& path);

// What open() tells while it carries a file of an earlier version forward
// (never for a new file): first that it does, then now and then an estimate
// of the share done (0 to 1), and 1 when it is done.
struct UpgradeReports
{
    std::function<void(int fromVersion, int toVersion)> started;
    std::function<void(double done)> progressed;
};

// Makes SQLite keep its temporary files (a VACUUM's copy, large sorts) in the
// data file's folder, not in the temporary folder: an upgrade then needs room
// on one disk only, the one its room is looked at on, and they stay in the
// data file's private folder. For the whole process; before the first
// connection opens.
void keepTemporaryFilesBeside(const QString& dataFile);

// Runs, in one transaction, the steps from the file's version to the latest;
// on any failure the file stays as it was. A file whose tables were made anew
// is then written anew without its free pages, where the disk has room, and
// the log is emptied; so is, at any start, a file whose free pages are a large
// share of it (told as an upgrade from its version to the same, and on
// standard error). Then starts row_stamp() after the last stamp the server
// gave (RowStampMark).
void open(Database& db, const UpgradeReports& reports = {});

} // namespace DataFileSchema
