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
#include <optional>
#include <stdexcept>

class ChangeRecorder;

// Rows found for an update or a delete apart from the write changed before
// the write: they are to be found again.
class RowsChanged : public std::runtime_error
{
public:
    RowsChanged() : std::runtime_error("rows changed since they were found") {}
};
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

    // What an update or a delete does when a row it found on another
    // connection changed before the write.
    enum class ChangedRows {
        findAgain, // throws RowsChanged and writes nothing
        judgeHere, // judges the changed rows again on this connection
    };

    HttpResponse select(const RowRequest& request) { return m_reader.select(request); }
    HttpResponse insert(const RowRequest& request, const QJsonValue& body);
    // The rows to change are those the request's filters keep, found on
    // this connection in the write's transaction, or those of `found`, found
    // before on another connection, that the rule still passes: as they were
    // found, or changed since and kept by the filters as they are now.
    HttpResponse update(const RowRequest& request, const QJsonObject& body, const FoundRows* found = nullptr,
                        ChangedRows changed = ChangedRows::findAgain);
    HttpResponse remove(const RowRequest& request, const FoundRows* found = nullptr,
                        ChangedRows changed = ChangedRows::findAgain);
    // Checks an update or a delete before its rows are found, and returns the
    // rule the rows it changes must meet; none for an update that changes nothing.
    std::optional<RowRules::Condition> updateTarget(const RowRequest& request, const QJsonObject& body);
    static RowRules::Condition removeTarget(const RowRequest& request);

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
    QList<qint64> rowsToChange(const RowRequest& request, const RowRules::Condition& rule,
                               const FoundRows* found, ChangedRows changed);
    // The rows a write returns, in the write's transaction: NoRoomToLeaveUnread
    // when they would not fit beside the answers that clients leave unread.
    QByteArray rowsAsJson(const RowRequest& request, const QList<qint64>& rows);
    // The rows a write returns, when they were asked for.
    static HttpResponse writeAnswer(const RowRequest& request, int status, QByteArray body);

    Database& m_db;
    const Catalog& m_catalog;
    StatementCache& m_statements;
    ChangeRecorder& m_recorder;
    RowReader m_reader;
};
