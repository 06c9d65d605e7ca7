/*
 * Builds the query items and lists of the store's operations; byId and allOrderedBy compose theirs
 * from the smaller helpers.
 */
#include "store/RowQueries.h"

namespace RowQueries {

QueryItem item(const char* name, const QString& value)
{
    return QueryItem{QString::fromLatin1(name), value};
}

const QString& allColumns()
{
    static const QString all = QStringLiteral("*");
    return all;
}

QueryItems allOrderedBy(const QString& order)
{
    return {item("select", allColumns()), item("order", order)};
}

QueryItem equals(const QString& column, const QString& value)
{
    // The operator is part of the value: 7 becomes "eq.7".
    return {column, QStringLiteral("eq.") + value};
}

QueryItems byId(const QString& id)
{
    return {equals(QStringLiteral("id"), id)};
}

} // namespace RowQueries
