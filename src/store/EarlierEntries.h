#pragma once

#include "records/TimeEntry.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Time entries older than the store's window, for figures of a longer
// period: only what such figures read of an entry (its id, task, end and
// duration; the other fields stay empty). Touches nothing but the backend
// client.
namespace EarlierEntries {

// Every entry that ended before `before` and, when `from` is given, at or
// after it (timestamp filter values), newest first, in pages of `pageSize`.
// Throws what the backend client throws.
QCoro::Task<QList<TimeEntry>> read(QString token, QString before, std::optional<QString> from,
                                   qint64 pageSize);

} // namespace EarlierEntries
