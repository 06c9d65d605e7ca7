#include "SqlParams.h"

#include "core/Database.h"

QString SqlParams::add(SqlValue value)
{
    m_values.append(std::move(value));
    return QStringLiteral("?%1").arg(m_values.size() + 1);
}

void SqlParams::bindTo(Statement& statement) const
{
    statement.bind(1, m_userId);
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        bindValue(statement, int(i + 2), m_values.at(i));
    }
}
