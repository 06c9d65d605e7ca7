/*
 * Turns a caller's insert, update and delete requests into SQL, letting the table's policy decide
 * which rows may be written. A JSON body becomes a list of column and value pairs, in which
 * columns that record identity are filled from the request instead of the body. Within one
 * transaction the rows are then judged, written by rowid and, when asked for, read back as JSON.
 * Proposed rows are judged in a SELECT that runs before the write. A refusal is thrown, so the
 * commit is skipped and nothing of the request stays; changes are published after the commit.
 */
#include "RowService.h"

#include "ChangeRecorder.h"
#include "PgError.h"
#include "RestSchema.h"
#include "RowJson.h"
#include "SelectBuilder.h"
#include "SqlParams.h"
#include "StatementCache.h"
#include "TextLengths.h"
#include "core/Database.h"

#include <QJsonArray>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// The policy's conditions and the JSON select list name the row by this alias, so each statement
// that embeds them must give its row source the same one.
const QString rowServiceRowAlias = QStringLiteral("t0");

// Text for the detail of a foreign key error, not for storage: a double is cut to six significant
// digits, so 1234567.5 shows as 1.23457e+06. What is neither text nor a number shows as null.
QString displayed(const SqlValue& value)
{
    if (const auto* text = std::get_if<QString>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<qint64>(&value)) {
        return QString::number(*number);
    }
    if (const auto* number = std::get_if<double>(&value)) {
        return QString::number(*number);
    }
    return QStringLiteral("null");
}

// Rows 4 and 7 give [4,7], and no rows give []. Bound as one parameter and unpacked by json_each,
// the list leaves the SQL text the same for any number of rows, so a cached statement fits them
// all.
QString rowList(const QList<qint64>& rows)
{
    QStringList numbers;
    numbers.reserve(rows.size());
    for (const qint64 row : rows) {
        numbers.append(QString::number(row));
    }
    return QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
}

PgError unknownColumn(const TableInfo& table, const QString& column)
{
    return PgError(
        400, QStringLiteral("PGRST204"),
        QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(column, table.name));
}

// An insert that names its columns takes only those from each object; a
// named column that an object lacks is null, or its default when asked for.
QJsonObject namedColumns(const RowRequest& request, const QJsonObject& body)
{
    QJsonObject taken;
    for (const QString& name : *request.query.columns) {
        // A name the table lacks is refused even when the object does not carry it.
        if (!request.table.column(name)) {
            throw unknownColumn(request.table, name);
        }
        if (body.contains(name)) {
            taken.insert(name, body.value(name));
        } else if (!request.missingDefault) {
            // The explicit null becomes an assignment and so overrides the column's default. With
            // missingDefault set the key stays out, and the INSERT leaves the column to its
            // default.
            taken.insert(name, QJsonValue::Null);
        }
    }
    return taken;
}

void requireOneRow(const RowRequest& request, qsizetype rows)
{
    // Zero rows fail this as well as two. It is called before the commit, so rows already written
    // when it throws are not kept.
    if (request.singleObject && rows != 1) {
        throw RowAnswer::notOneRow(rows);
    }
}

PgError needsFilter(const char* verb)
{
    return PgError(400, QStringLiteral("21000"),
                   QStringLiteral("%1 requires a WHERE clause").arg(QLatin1String(verb)), {},
                   QStringLiteral("Add a filter, such as id=eq.<id>."));
}

void refuseWindow(const RowQuery& query)
{
    if (query.limit || query.offset) {
        throw PgError::badRequest(
            QStringLiteral("limit and offset are not supported on updates and deletes"));
    }
}

} // namespace

HttpResponse RowService::writeAnswer(const RowRequest& request, int status, QByteArray body)
{
    // Without rows to return, a 200 becomes 204 while the 201 of an insert stays 201.
    return request.returnRows ? RowAnswer::rows(status, std::move(body), request.singleObject)
                              : HttpResponse::noContent(status == 200 ? 204 : status);
}

// Builds the columns to write in three steps: the body's own values are converted and checked,
// protected columns are held back, and the values the policy prescribes are appended. It throws on
// the first column that is unknown, does not fit or names another owner. The result may be empty,
// which callers must handle.
RowService::Assignments RowService::assignments(const RowRequest& request, const QJsonObject& body,
                                                bool inserting)
{
    const TableInfo& table = request.table;
    const QString& owner = request.rules.ownerColumn;
    const QJsonObject taken = request.query.columns ? namedColumns(request, body) : body;
    Assignments values;
    for (auto it = taken.begin(); it != taken.end(); ++it) {
        const ColumnInfo* column = table.column(it.key());
        if (!column) {
            throw unknownColumn(table, it.key());
        }
        if (!inserting && column->name == QStringLiteral("updated_at")) {
            continue; // stamped by every update
        }
        const SqlValue value = ColumnValue::fromJson(*column, it.value());
        TextLengths::requireFits(table, *column, value);
        // This holds for updates too: a row cannot be handed to another user or have its owner set
        // to null, while writing the caller's own id passes.
        if (column->name == owner && value != SqlValue(request.userId)) {
            throw PgError::forbidden(table.name);
        }
        // What the body says for these columns is dropped without an error, after it has passed
        // conversion and the length check. The steps below supply the values instead.
        if (column->name != request.rules.writerIdColumn && column->name != request.rules.writerEmailColumn &&
            column->name != request.rules.accountEmailColumn && column->name != request.rules.runnerColumn) {
            values.append({column, value});
        }
        // Setting the start to a time adds the caller as runner; setting it to null adds a null
        // runner. A body that leaves the start out leaves the runner as it is.
        if (column->name == request.rules.runStartColumn && !request.rules.runnerColumn.isEmpty()) {
            const bool stopped = std::holds_alternative<std::monostate>(value);
            values.append(
                {table.column(request.rules.runnerColumn), stopped ? SqlValue() : SqlValue(request.userId)});
        }
    }
    if (inserting && !owner.isEmpty() && !taken.contains(owner)) {
        values.append({table.column(owner), request.userId});
    }
    // This must follow the owner step: where user_id is the owner column and the body omits it,
    // the lookup finds it only because it has just been appended.
    if (inserting && !request.rules.accountEmailColumn.isEmpty()) {
        values.append({table.column(request.rules.accountEmailColumn), accountEmail(values)});
    }
    // An insert gets the stamp whatever the body says. An update gets it only for a column the
    // body names, each column on its own, and not at all when writerKept is set. An empty id or
    // address is stored as null.
    const auto stamp = [&](const QString& name, const QString& value) {
        if (!name.isEmpty() && (inserting || (body.contains(name) && !request.rules.writerKept))) {
            values.append({table.column(name), value.isEmpty() ? SqlValue() : SqlValue(value)});
        }
    };
    stamp(request.rules.writerIdColumn, request.userId);
    stamp(request.rules.writerEmailColumn, request.userEmail);
    return values;
}

// Looks for user_id among the values about to be written, not in the table. With no such value, or
// no account with that id, the address is null.
SqlValue RowService::accountEmail(const Assignments& values)
{
    const auto account = std::find_if(values.begin(), values.end(), [](const auto& value) {
        return value.first->name == QStringLiteral("user_id");
    });
    if (account == values.end()) {
        return SqlValue();
    }
    StatementCache::Lease statement =
        m_statements.statement(QStringLiteral("SELECT email FROM auth_users WHERE id = ?1"));
    bindValue(*statement, 1, account->second);
    return statement->step() ? SqlValue(statement->text(0)) : SqlValue();
}

// Writes a select list that stands for a whole row not yet stored: every column of the table
// appears under its own name, so a condition can read it like a real row. Assigned columns become
// bound parameters; the callback gives the SQL for the others, which differs between an insert and
// an update.
QString RowService::proposedColumns(const TableInfo& table, const Assignments& values, SqlParams& params,
                                    const std::function<QString(const ColumnInfo&)>& unassigned)
{
    QStringList columns;
    for (const ColumnInfo& column : table.columns) {
        const auto assigned = std::find_if(values.begin(), values.end(), [&](const auto& value) {
            return value.first->name == column.name;
        });
        columns.append((assigned == values.end() ? unassigned(column) : params.add(assigned->second)) +
                       QStringLiteral(" AS ") + RowJson::quoted(column.name));
    }
    return columns.join(QStringLiteral(", "));
}

// The proposed row exists only in the subquery, so a rule that looks into the table itself does
// not find it there. A condition that is false or null yields no row, and both refuse the insert.
void RowService::requireAdmitted(const RowRequest& request, const Assignments& values)
{
    SqlParams params(request.userId);
    const QString columns = proposedColumns(request.table, values, params, [](const ColumnInfo& column) {
        // The default is placed as SQL text, so the rule sees what its expression evaluates to. A
        // column with no default reads as null, as it would after the INSERT.
        return column.defaultValue.isEmpty() ? QStringLiteral("NULL") : column.defaultValue;
    });
    const QString sql =
        QStringLiteral("SELECT 1 FROM (SELECT %1) AS %2 WHERE %3")
            .arg(columns, rowServiceRowAlias, RowRules::insertCheck(request.rules, rowServiceRowAlias));
    StatementCache::Lease statement = m_statements.statement(sql);
    params.bindTo(*statement);
    if (!statement->step()) {
        throw PgError::forbidden(request.table.name);
    }
}

// Searches for a row that breaks the rule, so a single one refuses the whole update. Each row
// appears twice, joined on rowid: as it would be with the new values, and as it is. This must run
// before the UPDATE, or both sides would show the new values.
void RowService::requireChangeAllowed(const RowRequest& request, const Assignments& values,
                                      const QList<qint64>& rows)
{
    static const QString before = QStringLiteral("t1");
    static const QString written = QStringLiteral("tw");
    SqlParams params(request.userId);
    const QString columns = proposedColumns(request.table, values, params, [](const ColumnInfo& column) {
        // A column the update does not set keeps the value of the row being changed.
        return written + QLatin1Char('.') + RowJson::quoted(column.name);
    });
    const QString table = RowRules::source(request.rules, request.table);
    // IS NOT 1 catches null as well as 0. With a plain NOT, a condition that came out null would
    // stay null, the row would not be found, and the change would pass.
    const QString sql = QStringLiteral("SELECT 1 FROM (SELECT %1, %2.rowid AS changed_rowid FROM %3 AS %2 "
                                       "WHERE %2.rowid IN (SELECT value FROM json_each(%4))) AS %5 "
                                       "JOIN %3 AS %6 ON %6.rowid = %5.changed_rowid WHERE (%7) IS NOT 1")
                            .arg(columns, written, table, params.add(rowList(rows)), rowServiceRowAlias,
                                 before, RowRules::updateCheck(request.rules, rowServiceRowAlias, before));
    StatementCache::Lease statement = m_statements.statement(sql);
    params.bindTo(*statement);
    if (statement->step()) {
        throw PgError::forbidden(request.table.name);
    }
}

// Looks up each assigned reference itself, since SQLite's own foreign key failure names neither
// the column nor the value. insert() calls it just before writing each row, so the second object
// of an array may refer to the row the first one created.
void RowService::checkReferences(const TableInfo& table, const Assignments& values)
{
    for (const auto& [column, value] : values) {
        // A null refers to nothing and needs no target row.
        if (std::holds_alternative<std::monostate>(value)) {
            continue;
        }
        for (const ForeignKey& key : table.foreignKeys) {
            if (key.column != column->name) {
                continue;
            }
            StatementCache::Lease statement = m_statements.statement(
                QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1")
                    .arg(RowJson::quoted(key.table), RowJson::quoted(key.referencedColumn)));
            bindValue(*statement, 1, value);
            if (!statement->step()) {
                // The constraint name is put together from the table and column: tasks and team_id
                // give tasks_team_id_fkey.
                throw PgError::database(
                    QStringLiteral("23503"),
                    QStringLiteral(
                        "insert or update on table \"%1\" violates foreign key constraint \"%1_%2_fkey\"")
                        .arg(table.name, key.column),
                    QStringLiteral("Key (%1)=(%2) is not present in table \"%3\".")
                        .arg(key.column, displayed(value), key.table));
            }
        }
    }
}

// Settles which rowids the write touches. Without earlier findings it runs the query now.
// Otherwise it starts from the found rows, whose list runs parallel to their fingerprints: of 4, 7
// and 9, with 7 gone and 9 altered, 4 stays, 7 drops out, and 9 stays only if it still meets rule
// and filters.
QList<qint64> RowService::rowsToChange(const RowRequest& request, const RowRules::Condition& rule,
                                       const FoundRows* found, ChangedRows changed)
{
    if (!found) {
        return m_reader.findRows(request, rule).rows;
    }
    // The rule is asked again on the rows as they are now; a row whose
    // columns are as they were when it was found meets the filters still.
    const QHash<qint64, size_t> now = m_reader.fingerprints(request, rule, found->rows);
    QList<qint64> rows;
    QList<qint64> changedRows;
    for (qsizetype i = 0; i < found->rows.size(); ++i) {
        const auto current = now.constFind(found->rows.at(i));
        if (current == now.constEnd()) {
            continue; // deleted, or out of the caller's reach
        }
        // An altered row either abandons the whole attempt through RowsChanged, or joins the
        // result provisionally and is judged again below.
        if (*current != found->fingerprints.at(i)) {
            if (changed == ChangedRows::findAgain) {
                throw RowsChanged();
            }
            changedRows.append(found->rows.at(i));
        }
        rows.append(found->rows.at(i));
    }
    if (changedRows.isEmpty()) {
        return rows;
    }
    // Only the changed rows meet the filters again here, where no write can
    // come between; as the database waits for a row a concurrent write
    // holds, then judges it as that write left it.
    const QList<qint64> keptRows = m_reader.findRows(request, rule, changedRows).rows;
    const QSet<qint64> kept(keptRows.begin(), keptRows.end());
    const QSet<qint64> judged(changedRows.begin(), changedRows.end());
    // Unaltered rows pass without a second query, and the survivors keep the order in which they
    // were found.
    rows.removeIf([&](qint64 row) { return judged.contains(row) && !kept.contains(row); });
    return rows;
}

// Reads rows by rowid alone, without the request's filters, so a row found by status=eq.open is
// still answered after the update sets its status to done. The key from json_each is the position
// in the list, which makes the answer follow the order of rows.
QByteArray RowService::rowsAsJson(const RowRequest& request, const QList<qint64>& rows)
{
    SqlParams params(request.userId);
    SelectBuilder builder(m_catalog, params);
    const QString object = builder.object(request.table, rowServiceRowAlias, request.query.select);
    const QString sql = QStringLiteral("SELECT %1 FROM json_each(%2) AS written JOIN %3 AS %4 "
                                       "ON %4.rowid = written.value ORDER BY written.key")
                            .arg(object, params.add(rowList(rows)),
                                 RowRules::source(request.rules, request.table), rowServiceRowAlias);
    QByteArray answer = m_reader.collect(sql, params);
    // The size is known only once the answer is built, which is why callers build it before they
    // commit.
    if (request.roomToLeaveUnread && !request.roomToLeaveUnread(answer.size())) {
        throw NoRoomToLeaveUnread(); // the write's transaction rolls back
    }
    return answer;
}

// Accepts one object or an array of them and writes all rows or none. The values are prepared
// before the transaction opens, so a bad column in any object is refused before a row is written.
// An empty array writes nothing and answers [], unless a single object was asked for.
HttpResponse RowService::insert(const RowRequest& request, const QJsonValue& body)
{
    QList<QJsonObject> objects;
    if (body.isObject()) {
        objects.append(body.toObject());
    } else if (body.isArray()) {
        for (const QJsonValue& element : body.toArray()) {
            if (!element.isObject()) {
                throw PgError::invalidBody(
                    QStringLiteral("Every element of an inserted array must be an object"));
            }
            objects.append(element.toObject());
        }
    } else {
        throw PgError::invalidBody(QStringLiteral("Empty or invalid json"));
    }
    QList<Assignments> rows;
    for (const QJsonObject& object : objects) {
        rows.append(assignments(request, object, true));
    }
    const TableInfo& table = request.table;
    QByteArray answer;
    try {
        Transaction transaction(m_db);
        // Every row is judged on the database as it was before this request.
        for (const Assignments& values : rows) {
            requireAdmitted(request, values);
        }
        QList<qint64> written;
        for (const Assignments& values : rows) {
            checkReferences(table, values);
            SqlParams params(request.userId);
            QStringList columns;
            QStringList placeholders;
            for (const auto& [column, value] : values) {
                columns.append(RowJson::quoted(column->name));
                placeholders.append(params.add(value));
            }
            // SQL has no INSERT with an empty column list, so an object that yields no values
            // needs the DEFAULT VALUES form.
            const QString sql =
                columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING rowid")
                                        .arg(RowJson::quoted(table.name))
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING rowid")
                                        .arg(RowJson::quoted(table.name), columns.join(QStringLiteral(", ")),
                                             placeholders.join(QStringLiteral(", ")));
            StatementCache::Lease statement = m_statements.statement(sql);
            params.bindTo(*statement);
            if (statement->step()) {
                written.append(statement->integer(0));
            }
        }
        requireOneRow(request, written.size());
        if (request.returnRows) {
            answer = written.isEmpty() ? QByteArray("[]") : rowsAsJson(request, written);
        }
        transaction.commit();
    } catch (const DatabaseError& error) {
        throw PgError::fromSqlite(error, table.name);
    }
    // Reached only after a successful commit, since any refusal or database error leaves the
    // function before this point.
    m_recorder.publish();
    return writeAnswer(request, 201, answer);
}

// Naming a sharing column is enough to bring in the delete rule, even when the value equals the
// one stored, because the stored row is not compared here.
RowRules::Condition RowService::targetRule(const RowRequest& request, const Assignments& values)
{
    for (const auto& [column, value] : values) {
        if (request.rules.sharingColumns.contains(column->name)) {
            const RowRules::Policy& rules = request.rules;
            // The condition refers to the request's policy instead of copying it, so the policy
            // must outlive the returned condition.
            return [&rules](const QString& row) {
                return QStringLiteral("(%1) AND (%2)").arg(rules.update(row), rules.remove(row));
            };
        }
    }
    return request.rules.update;
}

// Gives the rule for the rows to update, or nullopt when nothing would be set, as with an empty
// body or one that holds only updated_at. The body is converted and checked on the way, so its
// errors surface before any row is looked for.
std::optional<RowRules::Condition> RowService::updateTarget(const RowRequest& request,
                                                            const QJsonObject& body)
{
    if (!request.query.hasFilters()) {
        throw needsFilter("UPDATE");
    }
    refuseWindow(request.query);
    const Assignments values = assignments(request, body, false);
    // A change of who wrote the row, where that is kept, changes the row as
    // one of its other columns would: it is stamped, and answered as it is.
    const RowRules::Policy& rules = request.rules;
    const bool namesKeptWriter =
        rules.writerKept && (body.contains(rules.writerIdColumn) || body.contains(rules.writerEmailColumn));
    if (values.isEmpty() && !namesKeptWriter) {
        return std::nullopt;
    }
    return targetRule(request, values);
}

RowRules::Condition RowService::removeTarget(const RowRequest& request)
{
    if (!request.query.hasFilters()) {
        throw needsFilter("DELETE");
    }
    refuseWindow(request.query);
    return request.rules.remove;
}

// Finds the target rows, judges their proposed state, checks references, writes and reads back, in
// that order and within one transaction. When there is nothing to set, no rows are looked up and
// the answer is [].
HttpResponse RowService::update(const RowRequest& request, const QJsonObject& body, const FoundRows* found,
                                ChangedRows changed)
{
    const std::optional<RowRules::Condition> target = updateTarget(request, body);
    const Assignments values = assignments(request, body, false);
    const TableInfo& table = request.table;
    QByteArray answer = "[]";
    try {
        Transaction transaction(m_db);
        const QList<qint64> rows = target ? rowsToChange(request, *target, found, changed) : QList<qint64>();
        if (!rows.isEmpty()) {
            requireChangeAllowed(request, values, rows);
            checkReferences(table, values);
            SqlParams params(request.userId);
            QStringList sets;
            for (const auto& [column, value] : values) {
                sets.append(RowJson::quoted(column->name) + QStringLiteral(" = ") + params.add(value));
            }
            // assignments() left out any updated_at from the body, so the column is set once here.
            // The function receives the stamp the row holds before this update.
            if (table.hasColumn(QStringLiteral("updated_at"))) {
                sets.append(QStringLiteral("\"updated_at\" = row_stamp_after(\"updated_at\")"));
            }
            // The rows are fixed by rowid, so exactly those that were judged above are written and
            // the filters are not evaluated again.
            const QString sql =
                QStringLiteral("UPDATE %1 SET %2 WHERE rowid IN (SELECT value FROM json_each(%3))")
                    .arg(RowJson::quoted(table.name), sets.join(QStringLiteral(", ")),
                         params.add(rowList(rows)));
            StatementCache::Lease statement = m_statements.statement(sql);
            params.bindTo(*statement);
            statement->run();
            if (request.returnRows) {
                answer = rowsAsJson(request, rows);
            }
        }
        // This stands outside the block above so that a request for a single object also fails
        // when no row matched.
        requireOneRow(request, rows.size());
        transaction.commit();
    } catch (const DatabaseError& error) {
        throw PgError::fromSqlite(error, table.name);
    }
    m_recorder.publish();
    return writeAnswer(request, 200, answer);
}

// Deletes in a fixed order: count, read the answer, look for rows that must stay, run the policy's
// preparing statement, then delete. Each step before the last needs the rows still in place.
HttpResponse RowService::remove(const RowRequest& request, const FoundRows* found, ChangedRows changed)
{
    const RowRules::Condition target = removeTarget(request);
    const TableInfo& table = request.table;
    QByteArray answer = "[]";
    try {
        Transaction transaction(m_db);
        const QList<qint64> rows = rowsToChange(request, target, found, changed);
        requireOneRow(request, rows.size());
        if (!rows.isEmpty()) {
            if (request.returnRows) {
                // Read now, because after the DELETE the join on rowid would find nothing to
                // answer.
                answer = rowsAsJson(request, rows);
            }
            // One hit refuses the whole delete, not just the row concerned. The statements run in
            // list order, so the first that finds something decides which code and message the
            // caller gets.
            for (const RowRules::Policy::Kept& kept : request.rules.keptOnRemove) {
                Statement find = m_db.prepare(kept.find);
                find.bind(1, request.userId).bind(2, rowList(rows));
                if (find.step()) {
                    throw PgError::database(kept.code, kept.message);
                }
            }
            // Runs after the refusals and in the same transaction as the DELETE, so what it
            // records is undone if the delete fails.
            if (!request.rules.beforeRemove.isEmpty()) {
                m_db.prepare(request.rules.beforeRemove).bind(1, request.userId).bind(2, rowList(rows)).run();
            }
            SqlParams params(request.userId);
            const QString sql =
                QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT value FROM json_each(%2))")
                    .arg(RowJson::quoted(table.name), params.add(rowList(rows)));
            StatementCache::Lease statement = m_statements.statement(sql);
            params.bindTo(*statement);
            statement->run();
        }
        transaction.commit();
    } catch (const DatabaseError& error) {
        throw PgError::fromSqlite(error, table.name);
    }
    m_recorder.publish();
    return writeAnswer(request, 200, answer);
}
