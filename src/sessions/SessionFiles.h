#pragma once

#include "sessions/SessionLog.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The coding assistant's session logs under a projects folder: one folder per
// working folder, one "<session id>.jsonl" per session. What was read of each
// log is kept for the whole process, keyed by the log's path and checked
// against its size and modification time: an unchanged log costs one listing
// entry and one attribute read, a log that only grew is read from where the
// last read stopped, and a new idle gap recomputes the bursts without reading.
// Safe to call from several threads at once; the cache's lock is held only
// for single look-ups and stores, never while a file is read.
namespace SessionFiles {

// The projects folder of the coding assistant under the user's home folder.
QString projectsDir();

// The sessions of every log modified at or after `cutoff`, in listing order.
// A session id is one session wherever its log lies (a linked or copied
// folder): it comes once, as the log that gives most of it; a folder reached
// twice is read once. A folder that cannot be listed gives nothing and
// leaves the cache as it was; otherwise the cache keeps only the logs this
// call saw.
QList<ParsedSession> enumerateSessions(const QString& projectsDir, qint64 idleGap, const QDateTime& cutoff);

// Bytes read from session logs since the process started.
qint64 bytesRead();

} // namespace SessionFiles
