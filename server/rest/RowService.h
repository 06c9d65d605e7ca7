#pragma once

#include "Catalog.h"
#include "ColumnValue.h"
#include "QueryGrammar.h"
#include "RowReader.h"
#include "RowRules.h"
#include "core/HttpServer.h"

#include <QJsonObject>
#include <QJsonValue>

#include <functional>

class ChangeRecorder;
class Database;
class SqlParams;
class StatementCache;

// Reads, inserts, updates and deletes rows of the served tables under the row
// rules. Each write is one transaction: it changes everything it was asked
// to, or nothing; its rows are announced after the commit. Reads and the
// rows a write returns are held to the read limits.
class RowService
{
public:
    RowService(Database& db, const Catalog& catalog, StatementCache& statements, ChangeRecorder& recorder,
               ReadLimits limits)
        : m_db(db)
        , m_catalog(catalog)
        , m_statements(statements)
        , m_recorder(recorder)
        , m_reader(catalog, statements, limits)
    {}

    HttpResponse select(const RowRequest& request) { return m_reader.select(request); }
    HttpResponse insert(const RowRequest& request, const QJsonValue& body);
    HttpResponse update(const RowRequest& request, const QJsonObject& body);
    HttpResponse remove(const RowRequest& request);

private:
    using Assignments = QList<std::pair<const ColumnInfo*, SqlValue>>;

    Assignments assignments(const RowRequest& request, const QJsonObject& body, bool inserting);
    // The e-mail address of the account that the row's user_id names; null when none.
    SqlValue accountEmail(const Assignments& values);
    // The select list of a row as a write proposes it: the assigned values
    // bound, every other column as `unassigned` gives it.
    static QString proposedColumns(const TableInfo& table, const Assignments& values, SqlParams& params,
                                   const std::function<QString(const ColumnInfo&)>& unassigned);
    // Refuses (42501) a new row that the rules do not admit, judged before it is written.
    void requireAdmitted(const RowRequest& request, const Assignments& values);
    // Refuses (42501) a change that the rules do not allow on any of the rows, judged before it is made.
    void requireChangeAllowed(const RowRequest& request, const Assignments& values,
                              const QList<qint64>& rows);
    void checkReferences(const TableInfo& table, const Assignments& values);
    // The rows an update may touch: changing whom a row is shared with takes more.
    static RowRules::Condition targetRule(const RowRequest& request, const Assignments& values);
    QList<qint64> matchingRows(const RowRequest& request, const RowRules::Condition& rule);
    QByteArray rowsAsJson(const RowRequest& request, const QList<qint64>& rows);
    // The rows a write returns, when they were asked for.
    static HttpResponse writeAnswer(const RowRequest& request, int status, QByteArray body);

    Database& m_db;
    const Catalog& m_catalog;
    StatementCache& m_statements;
    ChangeRecorder& m_recorder;
    RowReader m_reader;
};
