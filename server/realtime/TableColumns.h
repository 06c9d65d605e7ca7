#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class Database;

// The columns of one table as its declaration names and types them: the
// "columns" list of a change, the primary key of an old record, and the
// check of a subscription's table and filter column.
class TableColumns
{
public:
    struct Column
    {
        QString name;
        QString type;
        bool primaryKey = false;
    };

    TableColumns() = default;
    explicit TableColumns(QList<Column> columns) : m_columns(std::move(columns)) {}

    // Empty when there is no such table.
    static TableColumns load(Database& db, const QString& table);

    bool isEmpty() const { return m_columns.isEmpty(); }
    bool has(const QString& name) const;
    // [{"name": ..., "type": ...}] in declaration order.
    QJsonArray toJson() const;
    // The row's primary-key columns only ("id" when the table declares no key).
    QJsonObject primaryKeyOf(const QJsonObject& row) const;

private:
    QList<Column> m_columns;
};
