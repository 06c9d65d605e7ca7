#pragma once

#include "Catalog.h"
#include "PgError.h"
#include "QueryGrammar.h"
#include "ReadPlans.h"
#include "RowRules.h"
#include "core/HttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class SqlParams;
class Statement;
class StatementCache;

// One request on one table, its query parsed and its caller known.
struct RowRequest
{
    const TableInfo& table;
    const RowRules::Policy& rules;
    RowQuery query;
    QString userId;
    bool returnRows = false;     // Prefer: return=representation
    bool countRows = false;      // Prefer: count=exact (reads)
    bool missingDefault = false; // Prefer: missing=default (inserts naming their columns)
    bool singleObject = false;   // Accept: application/vnd.pgrst.object+json
    QString userEmail{};         // the caller's address, as its token carries it
    // Whether the rows a write returns may wait unread (HttpRequest::roomToLeaveUnread).
    std::function<bool(qint64 bytes)> roomToLeaveUnread{};
};

// What one read may answer: rows, as the hosted row interface caps them,
// and bytes, so that a read of large texts cannot take the server's memory.
struct ReadLimits
{
    qint64 maxRows = 1000;
    qint64 maxAnswerBytes = 64 * 1024 * 1024;
};

namespace RowAnswer {

// A JSON array of rows, or its one row when one object was asked for.
HttpResponse rows(int status, QByteArray body, bool singleObject);
// The refusal of an answer past the byte limit.
PgError tooLarge(qint64 bytes);
// The refusal of one object asked for when `rows` rows answer.
PgError notOneRow(qint64 rows);

} // namespace RowAnswer

// Rows that a read found for a write, each with a fingerprint of its columns
// as the read saw them.
struct FoundRows
{
    QList<qint64> rows;
    QList<size_t> fingerprints;
};

// Reads rows of the served tables under the row rules, through the
// statements of one connection, within the limits. It writes nothing, so
// it may run on a connection of its own beside the one that writes.
class RowReader
{
public:
    RowReader(const Catalog& catalog, StatementCache& statements, ReadLimits limits)
        : m_catalog(catalog), m_statements(statements), m_limits(limits)
    {}

    HttpResponse select(const RowRequest& request);
    // The rows' JSON array; rows, when given, receives their number. Each
    // row is the JSON of the statement's one column, or what `writer` makes
    // of its columns. An answer past the byte limit is refused (54000).
    QByteArray collect(const QString& sql, const SqlParams& params, qint64* rows = nullptr,
                       const RowWriter* writer = nullptr);
    // The rows that `rule` passes and the request's filters keep; only those
    // of `among`, when given.
    FoundRows findRows(const RowRequest& request, const RowRules::Condition& rule,
                       const std::optional<QList<qint64>>& among = std::nullopt);
    // The fingerprints of those of `rows` that `rule` passes, by row.
    QHash<qint64, size_t> fingerprints(const RowRequest& request, const RowRules::Condition& rule,
                                       const QList<qint64>& rows);

private:
    // What a table is read through and the rule of which rows the caller
    // reads, as SQL on the row alias. They depend on the table alone, and
    // building them anew cost more than the rest of a small read.
    struct TableSql
    {
        QString source;
        QString readable;
    };

    // The pieces of a read's SQL that its query makes.
    struct SelectParts
    {
        // The rows a rule passes that the filters keep.
        std::function<QString(const QString& rule)> where;
        QString order;
        QString object; // each row's JSON
    };
    // Where the values of a read's statement stand among its parameters.
    struct SqlPositions
    {
        qsizetype enoughRows = 0; // how many rows each readable part gathers
        qsizetype page = 0;       // limit, then offset
    };

    static QString rowListOf(const QList<qint64>& rows);
    static size_t fingerprint(const Statement& row, int firstColumn);
    qint64 count(const RowRequest& request);
    const TableSql& tableSql(const RowRequest& request);
    QString selectSql(const RowRequest& request, const SelectParts& select, const SqlPositions& positions);

    const Catalog& m_catalog;
    StatementCache& m_statements;
    ReadLimits m_limits;
    QHash<std::pair<const TableInfo*, const RowRules::Policy*>, TableSql> m_tableSql;
    ReadPlans m_plans;
};
