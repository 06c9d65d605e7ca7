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
    // Binds the filter's values (bindFilterValues) and returns the condition on them.
    QString condition(const TableInfo& table, const QString& alias, const Filter& filter);
    // Checks the filter's conditions and binds their values, in the order of
    // the placeholders of its condition: all that a condition built before
    // for a filter of the same shape needs.
    void bindFilterValues(const TableInfo& table, const Filter& filter);
    // The condition on the filter's values, bound from the position `firstValue` on.
    QString conditionOn(const TableInfo& table, const QString& alias, const Filter& filter,
                        qsizetype firstValue) const;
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
