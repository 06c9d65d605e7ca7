#pragma once

#include "backend/QueryItems.h"

#include <QString>

// Query items that the store's operations share.
//
// Query lists are made in plain functions, outside the coroutines: g++ 12
// cannot keep the array of a braced list alive across a suspension.
namespace RowQueries {

// `name` = `value`.
QueryItem item(const char* name, const QString& value);

// "*": every column.
const QString& allColumns();

// Every column, in `order`.
QueryItems allOrderedBy(const QString& order);

// `column` = "eq." followed by `value`.
QueryItem equals(const QString& column, const QString& value);

// The one row whose "id" is `id`.
QueryItems byId(const QString& id);

} // namespace RowQueries
