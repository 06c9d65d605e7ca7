#include "Catalog.h"

#include "RowJson.h"
#include "core/Database.h"

#include <algorithm>
#include <stdexcept>

namespace {

ColumnType typeOf(const QString& declared)
{
    static const QHash<QString, ColumnType> types{
        {QStringLiteral("text"), ColumnType::text},
        {QStringLiteral("uuid"), ColumnType::uuid},
        {QStringLiteral("timestamptz"), ColumnType::timestamp},
        {QStringLiteral("date"), ColumnType::date},
        {QStringLiteral("bigint"), ColumnType::integer},
        {QStringLiteral("double precision"), ColumnType::number},
        {QStringLiteral("boolean"), ColumnType::boolean},
        {QStringLiteral("jsonb"), ColumnType::json},
    };
    const auto found = types.find(declared.toLower());
    if (found == types.end()) {
        throw std::logic_error("row interface: column type not served: " + declared.toStdString());
    }
    return *found;
}

QString postgresName(ColumnType type)
{
    switch (type) {
    case ColumnType::text:
        return QStringLiteral("text");
    case ColumnType::uuid:
        return QStringLiteral("uuid");
    case ColumnType::timestamp:
        return QStringLiteral("timestamp with time zone");
    case ColumnType::date:
        return QStringLiteral("date");
    case ColumnType::integer:
        return QStringLiteral("bigint");
    case ColumnType::number:
        return QStringLiteral("double precision");
    case ColumnType::boolean:
        return QStringLiteral("boolean");
    case ColumnType::json:
        return QStringLiteral("jsonb");
    }
    return {};
}

bool declaredNotNull(Database& db, const QString& table, const QString& column)
{
    Statement info =
        db.prepare(QStringLiteral("SELECT \"notnull\" FROM pragma_table_info(?1) WHERE name = ?2"));
    info.bind(1, table).bind(2, column);
    return info.step() && info.integer(0) != 0;
}

// SQLite declares no column of a view NOT NULL; a view column that passes a
// table's column through keeps that column's constraint (the served views
// filter the rows of one table and join no others).
QHash<QString, bool> viewNotNull(Database& db, const QString& view)
{
    QHash<QString, bool> notNull;
    Statement rows = db.prepare(QStringLiteral("SELECT * FROM ") + RowJson::quoted(view));
    for (int column = 0; column < rows.columnCount(); ++column) {
        const QString table = rows.originTable(column);
        notNull.insert(rows.columnName(column),
                       !table.isEmpty() && declaredNotNull(db, table, rows.originColumn(column)));
    }
    return notNull;
}

TableInfo describe(Database& db, const QString& name)
{
    TableInfo table;
    table.name = name;
    Statement kind = db.prepare(QStringLiteral("SELECT type FROM sqlite_schema WHERE name = ?1"));
    kind.bind(1, name);
    if (!kind.step()) {
        throw std::logic_error("row interface: missing relation " + name.toStdString());
    }
    table.isView = kind.text(0) == QStringLiteral("view");
    const QHash<QString, bool> viewColumnsNotNull =
        table.isView ? viewNotNull(db, name) : QHash<QString, bool>();

    Statement columns = db.prepare(QStringLiteral(
        "SELECT name, type, pk, \"notnull\", dflt_value FROM pragma_table_info(?1) ORDER BY cid"));
    columns.bind(1, name);
    QList<std::pair<qint64, QString>> keyColumns;
    while (columns.step()) {
        const ColumnType type = typeOf(columns.text(1));
        const QString column = columns.text(0);
        const bool notNull = table.isView ? viewColumnsNotNull.value(column) : columns.integer(3) != 0;
        table.columns.append({column, type, postgresName(type), notNull, columns.text(4)});
        if (columns.integer(2) > 0) {
            keyColumns.append({columns.integer(2), columns.text(0)});
        }
    }
    std::sort(keyColumns.begin(), keyColumns.end());
    for (const auto& [position, column] : keyColumns) {
        table.primaryKey.append(column);
    }
    Statement keys =
        db.prepare(QStringLiteral("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?1)"));
    keys.bind(1, name);
    while (keys.step()) {
        table.foreignKeys.append({keys.text(0), keys.text(1), keys.text(2)});
    }
    return table;
}

} // namespace

const ColumnInfo* TableInfo::column(const QString& name) const
{
    for (const ColumnInfo& info : columns) {
        if (info.name == name) {
            return &info;
        }
    }
    return nullptr;
}

const QString& TableInfo::allColumnPairs(const QString& alias) const
{
    auto found = m_allColumnPairs.constFind(alias);
    if (found == m_allColumnPairs.constEnd()) {
        QStringList pairs;
        for (const ColumnInfo& info : columns) {
            pairs.append(QStringLiteral("'%1', %2").arg(info.name, RowJson::value(info, alias)));
        }
        found = m_allColumnPairs.insert(alias, pairs.join(QStringLiteral(", ")));
    }
    return *found;
}

Catalog Catalog::load(Database& db, const QStringList& relations)
{
    Catalog catalog;
    for (const QString& name : relations) {
        catalog.m_index.insert(name, catalog.m_tables.size());
        catalog.m_tables.append(describe(db, name));
    }
    return catalog;
}

const TableInfo* Catalog::table(const QString& name) const
{
    const auto found = m_index.find(name);
    return found == m_index.end() ? nullptr : &m_tables.at(*found);
}
