#pragma once

#include "Catalog.h"
#include "QueryGrammar.h"
#include "RowRules.h"
#include "core/HttpServer.h"

class SqlParams;
class StatementCache;

// One request on one table, its query parsed and its caller known.
struct RowRequest
{
    const TableInfo& table;
    const RowRules::Policy& rules;
    RowQuery query;
    QString userId;
};

// Reads rows of the served tables under the row rules.
class RowService
{
public:
    RowService(const Catalog& catalog, StatementCache& statements)
        : m_catalog(catalog), m_statements(statements)
    {}

    HttpResponse select(const RowRequest& request);

private:
    QByteArray collect(const QString& sql, const SqlParams& params);

    const Catalog& m_catalog;
    StatementCache& m_statements;
};
