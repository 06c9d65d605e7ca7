#include "store/RowQueries.h"

#include "accounts/ErrorText.h"

#include <exception>

namespace RowQueries {

QueryItem equals(const QString& column, const QString& value)
{
    return {column, QStringLiteral("eq.") + value};
}

QueryItems byId(const QString& id)
{
    return {equals(QStringLiteral("id"), id)};
}

QString failureText(const char* prefix)
{
    return QString::fromLatin1(prefix) + errorText(std::current_exception());
}

} // namespace RowQueries
