/*
 * Writes and binds request values by number: position 0 becomes ?2 in placeholder() and index 2 in
 * bindTo(), so both offsets must change together.
 */
#include "SqlParams.h"

#include "core/Database.h"

QString SqlParams::add(SqlValue value)
{
    m_values.append(std::move(value));
    return placeholder(m_values.size() - 1);
}

QString SqlParams::placeholder(qsizetype position)
{
    return QLatin1Char('?') + QString::number(position + 2);
}

void SqlParams::bindTo(Statement& statement) const
{
    statement.bind(1, m_userId);
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        bindValue(statement, int(i + 2), m_values.at(i));
    }
}
