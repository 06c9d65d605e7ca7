#pragma once

#include "ColumnValue.h"

#include <QList>
#include <QString>

class Statement;

// The values of one statement, bound by number: ?1 is always the caller's
// user id (the row rules use it), request values follow from ?2 on.
class SqlParams
{
public:
    explicit SqlParams(QString userId) : m_userId(std::move(userId)) {}

    // The placeholder that the value will be bound to.
    QString add(SqlValue value);
    void bindTo(Statement& statement) const;

private:
    QString m_userId;
    QList<SqlValue> m_values;
};
