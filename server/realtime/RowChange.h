#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

class TableColumns;

// One committed row write as the feed passes it on.
struct RowChange
{
    QString table;
    QString type; // "INSERT", "UPDATE" or "DELETE"
    QJsonObject record;
    QJsonObject oldRecord; // the row before an update or delete, when known
    QDateTime committedAt;
    // The row was larger than the writers record: record and oldRecord hold its short values only.
    bool tooLarge = false;

    bool isDelete() const { return type == QStringLiteral("DELETE"); }
    // The row that decides who may see the change and which filters match:
    // the removed row for a delete, the written row otherwise.
    const QJsonObject& visibleRow() const { return isDelete() ? oldRecord : record; }

    // The "data" member of a "postgres_changes" push. Old records carry the
    // primary key only, as with Postgres' default replica identity.
    QJsonObject toPayloadData(const TableColumns& columns) const;
};
