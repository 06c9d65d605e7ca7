#pragma once

#include "Catalog.h"

#include <QJsonValue>
#include <QString>

#include <variant>

class Statement;

// A value as it is bound to a statement: NULL, an integer, a number or a text.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;

void bindValue(Statement& statement, int index, const SqlValue& value);

// Checks values from requests against a column's type and brings them into
// the stored form (UUIDs in lower case, timestamps in UTC as the answers show
// them, booleans as 0 and 1, JSON as compact text). Throws PgError with the
// code Postgres gives (22P02, 22007) when a value does not fit.
namespace ColumnValue {

SqlValue fromJson(const ColumnInfo& column, const QJsonValue& value);
// A value written in a query (a filter's operand).
SqlValue fromText(const ColumnInfo& column, const QString& text);

// A JSON value as compact text, scalars included.
QString compactJson(const QJsonValue& value);

} // namespace ColumnValue
