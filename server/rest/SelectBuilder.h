#pragma once

#include "Catalog.h"
#include "QueryGrammar.h"

#include <QString>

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
    QString condition(const TableInfo& table, const QString& alias, const Filter& filter);
    // " ORDER BY ..." or nothing.
    QString orderBy(const TableInfo& table, const QString& alias, const QList<OrderTerm>& terms);
    // " LIMIT ... OFFSET ..." or nothing.
    QString window(const RowQuery& query);

private:
    QString embed(const TableInfo& parent, const QString& parentAlias, const SelectItem& item);
    QString comparison(const TableInfo& table, const QString& alias, const Filter& filter);
    const ColumnInfo& column(const TableInfo& table, const QString& name) const;

    const Catalog& m_catalog;
    SqlParams& m_params;
    int m_aliases = 0;
};
