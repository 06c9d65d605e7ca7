#pragma once

#include "Catalog.h"
#include "ColumnValue.h"

// The longest value of each name and short text column, in characters, as
// the hosted schema's check constraints "<table>_<column>_length" hold them.
namespace TextLengths {

// The most characters the column takes, or 0 for a column without a bound of its own.
qsizetype longest(const QString& table, const QString& column);
// Refuses (23514) a value longer than its column takes.
void requireFits(const TableInfo& table, const ColumnInfo& column, const SqlValue& value);

} // namespace TextLengths
