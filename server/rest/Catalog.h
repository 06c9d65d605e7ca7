#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// How a column's values are checked on the way in and written on the way out.
enum class ColumnType { text, uuid, timestamp, date, integer, number, boolean, json };

struct ColumnInfo
{
    QString name;
    ColumnType type = ColumnType::text;
    QString typeName; // as Postgres names it, for error messages
    bool notNull = false;
    QString defaultValue; // the SQL expression of the column's default; empty when it has none
};

struct ForeignKey
{
    QString column;
    QString table;
    QString referencedColumn;
};

struct TableInfo
{
    QString name;
    bool isView = false;
    QList<ColumnInfo> columns; // in table order
    QStringList primaryKey;
    QList<ForeignKey> foreignKeys;

    const ColumnInfo* column(const QString& name) const;
    bool hasColumn(const QString& name) const { return column(name) != nullptr; }
    // The arguments of json_object() for every column of the row `alias`
    // under its own name; made once per alias, as every select=* needs them.
    const QString& allColumnPairs(const QString& alias) const;

private:
    mutable QHash<QString, QString> m_allColumnPairs;
};

// The tables and views that the row interface serves, as the database
// declares them: the whitelist for every table and column name in a request.
class Catalog
{
public:
    static Catalog load(Database& db, const QStringList& relations);

    const TableInfo* table(const QString& name) const;
    const QList<TableInfo>& tables() const { return m_tables; }

private:
    QList<TableInfo> m_tables;
    QHash<QString, qsizetype> m_index;
};
