#pragma once

#include "Catalog.h"

#include <QString>

// SQL expressions that write rows as the answers show them: booleans as
// true/false, json columns as JSON, everything else as stored. The answers,
// the changes announced after a write and the realtime feed all use them.
namespace RowJson {

QString quoted(const QString& name);
// The column of the row named by alias ("t0", "NEW") as a JSON value.
QString value(const ColumnInfo& column, const QString& alias);
// The whole row as a JSON object, columns in table order.
QString object(const TableInfo& table, const QString& alias);

} // namespace RowJson
