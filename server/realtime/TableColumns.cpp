#include "TableColumns.h"

#include "core/Database.h"

TableColumns TableColumns::load(Database& db, const QString& table)
{
    // Only real tables: views and SQLite's own tables carry no changes.
    Statement statement = db.prepare(QStringLiteral(
        "SELECT info.name, lower(info.type), info.pk FROM sqlite_master AS master, "
        "pragma_table_info(master.name) AS info "
        "WHERE master.type = 'table' AND master.name = ?1 AND master.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY info.cid"));
    statement.bind(1, table);
    QList<Column> columns;
    while (statement.step()) {
        columns.append({statement.text(0), statement.text(1), statement.integer(2) > 0});
    }
    return TableColumns(std::move(columns));
}

bool TableColumns::has(const QString& name) const
{
    return std::any_of(m_columns.cbegin(), m_columns.cend(),
                       [&name](const Column& column) { return column.name == name; });
}

QJsonArray TableColumns::toJson() const
{
    QJsonArray list;
    for (const Column& column : m_columns) {
        list.append(
            QJsonObject{{QStringLiteral("name"), column.name}, {QStringLiteral("type"), column.type}});
    }
    return list;
}

QJsonObject TableColumns::primaryKeyOf(const QJsonObject& row) const
{
    QJsonObject key;
    for (const Column& column : m_columns) {
        if (column.primaryKey && row.contains(column.name)) {
            key.insert(column.name, row.value(column.name));
        }
    }
    if (key.isEmpty() && row.contains(QStringLiteral("id"))) {
        key.insert(QStringLiteral("id"), row.value(QStringLiteral("id")));
    }
    return key;
}
