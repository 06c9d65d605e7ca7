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
    // Takes the value for the next placeholder, whose text is known already.
    void append(SqlValue value) { m_values.append(std::move(value)); }
    const QList<SqlValue>& values() const { return m_values; }
    void bindTo(Statement& statement) const;

    // The placeholder of the value at that position among the request values.
    static QString placeholder(qsizetype position);

private:
    QString m_userId;
    QList<SqlValue> m_values;
};
