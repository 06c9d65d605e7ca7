#include "store/RowQueries.h"

namespace RowQueries {

QueryItem equals(const QString& column, const QString& value)
{
    return {column, QStringLiteral("eq.") + value};
}

QueryItems byId(const QString& id)
{
    return {equals(QStringLiteral("id"), id)};
}

} // namespace RowQueries
