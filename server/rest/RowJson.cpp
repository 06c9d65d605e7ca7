#include "RowJson.h"

#include <QStringList>

namespace RowJson {

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString value(const ColumnInfo& column, const QString& alias)
{
    const QString reference = alias + QLatin1Char('.') + quoted(column.name);
    switch (column.type) {
    case ColumnType::boolean:
        return QStringLiteral(
                   "CASE WHEN %1 IS NULL THEN NULL WHEN %1 THEN json('true') ELSE json('false') END")
            .arg(reference);
    case ColumnType::json:
        return QStringLiteral("json(%1)").arg(reference);
    default:
        return reference;
    }
}

QString object(const TableInfo& table, const QString& alias)
{
    QStringList pairs;
    for (const ColumnInfo& column : table.columns) {
        pairs.append(QStringLiteral("'%1', %2").arg(column.name, value(column, alias)));
    }
    return QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
}

} // namespace RowJson
