#pragma once

#include <QHash>
#include <QList>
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

// Each row of `read` of which `held` holds a newer version, replaced by that version.
template <typename Row>
void keepNewer(QList<Row>& read, const QList<Row>& held)
{
    if (held.isEmpty())
        return;
    QHash<QString, const Row*> heldById;
    heldById.reserve(held.size());
    for (const Row& row : held)
        heldById.insert(row.id, &row);
    for (Row& row : read) {
        const Row* newer = heldById.value(row.id);
        if (newer && isOlder(row, *newer))
            row = *newer;
    }
}

} // namespace RowVersions
