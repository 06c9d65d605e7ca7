#pragma once

#include "Catalog.h"
#include "QueryGrammar.h"

#include <QString>

#include <optional>

class RowWriter;
class SqlParams;

// Turns a parsed query into SQL for one table: the JSON object of each row
// (with embedded related rows), the filter condition and the order. Every
// table and column name comes from the catalog, every value becomes a bound
// parameter; unknown names are refused (42703, PGRST200).
class SelectBuilder
{
public:
    SelectBuilder(const Catalog& catalog, SqlParams& params) : m_catalog(catalog), m_params(params) {}

    QString object(const TableInfo& table, const QString& alias, const QList<SelectItem>& items);
    // The selected columns as a list of SQL values, each a member of the
    // object `writer` makes of a row; none when the list embeds related rows.
    std::optional<QString> columns(const TableInfo& table, const QString& alias,
                                   const QList<SelectItem>& items, RowWriter& writer) const;
    // Checks the filter's conditions and binds their values, in the order of
    // the placeholders of its condition: all that a condition built before
    // for a filter of the same shape needs.
    void bindFilterValues(const TableInfo& table, const Filter& filter);
    // The rows that `rule` passes and the filter keeps, the filter's values
    // bound from the position `firstValue` on. No part of the filter is evaluated on a row that the
    // rule does not pass, but plain comparisons of a column with a value,
    // whose cost tells nothing of the row and which an index may serve: a
    // caller's pattern never runs on a row the caller may not reach.
    QString ruledConditionOn(const TableInfo& table, const QString& alias, const Filter& filter,
                             qsizetype firstValue, const QString& rule) const;
    // Binds the filter's values and returns ruledConditionOn() for them.
    QString ruledCondition(const TableInfo& table, const QString& alias, const Filter& filter,
                           const QString& rule);
    // A comparison of a column with a value (eq, neq, gt, gte, lt, lte, in,
    // is), whose cost tells nothing of the row; false for patterns, groups
    // and json columns.
    static bool isPlainComparison(const TableInfo& table, const Filter& filter);
    // " ORDER BY ..." or nothing.
    QString orderBy(const TableInfo& table, const QString& alias, const QList<OrderTerm>& terms) const;

private:
    QString embed(const TableInfo& parent, const QString& parentAlias, const SelectItem& item);
    QString conditionText(const TableInfo& table, const QString& alias, const Filter& filter,
                          qsizetype& next) const;
    QString comparisonText(const TableInfo& table, const QString& alias, const Filter& filter,
                           qsizetype& next) const;
    const ColumnInfo& column(const TableInfo& table, const QString& name) const;

    const Catalog& m_catalog;
    SqlParams& m_params;
    int m_aliases = 0;
};
