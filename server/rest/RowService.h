#pragma once

#include "Catalog.h"
#include "ColumnValue.h"
#include "QueryGrammar.h"
#include "RowRules.h"
#include "core/HttpServer.h"

#include <QJsonObject>
#include <QJsonValue>

class ChangeRecorder;
class Database;
class SqlParams;
class StatementCache;

// One request on one table, its query parsed and its caller known.
struct RowRequest
{
    const TableInfo& table;
    const RowRules::Policy& rules;
    RowQuery query;
    QString userId;
    bool returnRows = false; // Prefer: return=representation
};

// Reads, inserts, updates and deletes rows of the served tables under the row
// rules. Each write is one transaction: it changes everything it was asked
// to, or nothing; its rows are announced after the commit.
class RowService
{
public:
    RowService(Database& db, const Catalog& catalog, StatementCache& statements, ChangeRecorder& recorder)
        : m_db(db), m_catalog(catalog), m_statements(statements), m_recorder(recorder)
    {}

    HttpResponse select(const RowRequest& request);
    HttpResponse insert(const RowRequest& request, const QJsonValue& body);
    HttpResponse update(const RowRequest& request, const QJsonObject& body);
    HttpResponse remove(const RowRequest& request);

private:
    using Assignments = QList<std::pair<const ColumnInfo*, SqlValue>>;

    Assignments assignments(const RowRequest& request, const QJsonObject& body, bool inserting);
    void checkReferences(const TableInfo& table, const Assignments& values);
    // The rows an update may touch: changing whom a row is shared with takes more.
    static RowRules::Condition targetRule(const RowRequest& request, const Assignments& values);
    QList<qint64> matchingRows(const RowRequest& request, const RowRules::Condition& rule);
    void requireAll(const RowRequest& request, const QList<qint64>& rows, const QString& condition);
    QByteArray rowsAsJson(const RowRequest& request, const QList<qint64>& rows);
    QByteArray collect(const QString& sql, const SqlParams& params);

    Database& m_db;
    const Catalog& m_catalog;
    StatementCache& m_statements;
    ChangeRecorder& m_recorder;
};
