#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

// Which copy of a row is the newer: the backend stamps a row's `updated_at`
// at every write, so a read sent before a write and answered after it
// carries an earlier stamp than the row that write answered. A row the store
// holds is never replaced by an older version of itself. Rows without a
// stamp count as no older than any.
namespace RowVersions {

// The stamp as microseconds since the epoch; none when it is no ISO 8601
// date-time with a zone ("Z" or an offset, fraction optional, up to 9 digits).
std::optional<qint64> microseconds(QStringView stamp);

// True when both carry a stamp and `incoming`'s is earlier than `held`'s.
bool isOlder(const std::optional<QString>& incoming, const std::optional<QString>& held);

// Rows of a record without a stamp are never older.
template <typename Row>
bool isOlder(const Row& incoming, const Row& held)
{
    if constexpr (requires { incoming.updated_at; })
        return isOlder(incoming.updated_at, held.updated_at);
    else
        return false;
}

// A list read while the store held `held`, with what changed since the read
// went out laid over it (`since`, by id: true when deleted, as
// RowDoor::changesSince gives it): a row deleted since leaves `read`, a row
// written since stays as held unless the read's copy is newer, and every
// other row held in a newer version is taken as held. The rows written
// since that `read` lacks are returned, in the order held, for the caller
// to put where they belong.
template <typename Row>
QList<Row> layHeldOver(QList<Row>& read, const QList<Row>& held, const QHash<QString, bool>& since)
{
    if (!since.isEmpty())
        read.removeIf([&](const Row& row) { return since.value(row.id, false); });
    if (held.isEmpty())
        return {};
    QHash<QString, const Row*> heldById;
    heldById.reserve(held.size());
    for (const Row& row : held)
        heldById.insert(row.id, &row);
    QSet<QString> readIds;
    for (Row& row : read) {
        if (!since.isEmpty())
            readIds.insert(row.id);
        const Row* kept = heldById.value(row.id);
        if (!kept)
            continue;
        const bool writtenSince = since.contains(row.id);
        if (writtenSince ? !isOlder(*kept, row) : isOlder(row, *kept))
            row = *kept;
    }
    QList<Row> missing;
    if (since.isEmpty())
        return missing;
    for (const Row& row : held) {
        const auto change = since.constFind(row.id);
        if (change != since.cend() && !*change && !readIds.contains(row.id))
            missing.append(row);
    }
    return missing;
}

} // namespace RowVersions
