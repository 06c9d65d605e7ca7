#pragma once

#include "ColumnValue.h"
#include "QueryGrammar.h"
#include "RowWriter.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct TableInfo;
namespace RowRules {
struct Policy;
}

// The SQL of reads, kept by the shape of their query (at most `capacity`
// shapes; more start the collection afresh). The SQL of a read depends on its
// table, the caller's rules, the columns, operators and grouping of its
// filters, its select list and its order, and never on the values: those are
// bound, the caller's id among them. A read of a shape seen before binds its
// values to the SQL built then.
class ReadPlans
{
public:
    struct Shape
    {
        const TableInfo* table = nullptr;
        const RowRules::Policy* rules = nullptr;
        QString query; // everything of the query that the SQL depends on

        bool operator==(const Shape& other) const = default;
    };

    struct Plan
    {
        QString sql;
        // Makes each row's JSON of the selected columns; none when the SQL
        // makes it, embedded rows and all.
        std::optional<RowWriter> writer;
        // For SQL that makes the JSON: the answer's own names for selected
        // columns, bound after the filters' values and the rows the readable
        // parts gather.
        QList<SqlValue> answerKeys;
    };

    explicit ReadPlans(qsizetype capacity = 256) : m_capacity(capacity) {}

    static Shape shapeOf(const TableInfo& table, const RowRules::Policy& rules, const RowQuery& query);

    // The plan kept for the shape, or null.
    const Plan* find(const Shape& shape) const;
    const Plan& keep(const Shape& shape, Plan plan);

private:
    qsizetype m_capacity;
    QHash<Shape, Plan> m_plans;
};

size_t qHash(const ReadPlans::Shape& shape, size_t seed = 0);
