#include "RowReader.h"

#include "RowJson.h"
#include "RowWriter.h"
#include "SelectBuilder.h"
#include "SqlParams.h"
#include "StatementCache.h"
#include "core/Database.h"

#include <QHashFunctions>
#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace {

const QString rowAlias = QStringLiteral("t0");

void appendNumber(QByteArray& text, qint64 number)
{
    std::array<char, 24> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    text.append(digits.data(), end - digits.data());
}

// The range answered, as PostgREST states it: "first-last/total", "*" for an
// empty range or an unknown total. Written in place, as joining numbers
// took a few thousand instructions of each read.
QByteArray contentRange(std::optional<std::pair<qint64, qint64>> rows, std::optional<qint64> total)
{
    QByteArray text;
    text.reserve(64);
    if (rows) {
        appendNumber(text, rows->first);
        text.append('-');
        appendNumber(text, rows->second);
    } else {
        text.append('*');
    }
    text.append('/');
    if (total) {
        appendNumber(text, *total);
    } else {
        text.append('*');
    }
    return text;
}

} // namespace

namespace RowAnswer {

HttpResponse rows(int status, QByteArray body, bool singleObject)
{
    HttpResponse response;
    response.status = status;
    if (singleObject) {
        response.body = body.sliced(1, body.size() - 2);
        response.contentType = "application/vnd.pgrst.object+json; charset=utf-8";
    } else {
        response.body = std::move(body);
    }
    return response;
}

PgError tooLarge(qint64 bytes)
{
    return PgError(500, QStringLiteral("54000"),
                   QStringLiteral("The answer is larger than the %1 bytes one read may return").arg(bytes),
                   {}, QStringLiteral("Select fewer columns, or fewer rows with limit and offset"));
}

PgError notOneRow(qint64 rows)
{
    return PgError(406, QStringLiteral("PGRST116"),
                   QStringLiteral("Cannot coerce the result to a single JSON object"),
                   QStringLiteral("The result contains %1 rows").arg(rows));
}

} // namespace RowAnswer

QByteArray RowReader::collect(const QString& sql, const SqlParams& params, qint64* rows,
                              const RowWriter* writer)
{
    StatementCache::Lease statement = m_statements.statement(sql);
    params.bindTo(*statement);
    // Qt's own appending copies the whole array too often for answers of
    // many megabytes; the capacity doubles here instead (and in the writer).
    // It starts small: most answers are a row or a few, and a large first
    // block cost a single-row read more than its query. Under a kilobyte,
    // the block comes from the allocator's per-thread cache.
    QByteArray body;
    body.reserve(960);
    body.append('[');
    qint64 collected = 0;
    while (statement->step()) {
        if (body.size() > 1) {
            body.append(',');
        }
        if (writer) {
            writer->append(body, *statement);
        } else {
            const QByteArrayView row = statement->utf8(0);
            if (body.size() + row.size() + 1 > body.capacity()) {
                body.reserve(2 * (body.size() + row.size() + 1));
            }
            body.append(row);
        }
        if (body.size() > m_limits.maxAnswerBytes) {
            throw RowAnswer::tooLarge(m_limits.maxAnswerBytes);
        }
        ++collected;
    }
    body.append(']');
    if (rows) {
        *rows = collected;
    }
    return body;
}

QString RowReader::rowListOf(const QList<qint64>& rows)
{
    QByteArray text;
    text.reserve(rows.size() * 8 + 2);
    text.append('[');
    for (const qint64 row : rows) {
        if (text.size() > 1) {
            text.append(',');
        }
        appendNumber(text, row);
    }
    text.append(']');
    return QString::fromLatin1(text);
}

size_t RowReader::fingerprint(const Statement& row, int firstColumn)
{
    size_t print = QHashSeed::globalSeed();
    for (int column = firstColumn; column < row.columnCount(); ++column) {
        const auto type = size_t(row.type(column));
        const QByteArrayView bytes = row.utf8(column);
        print = qHashBits(bytes.data(), size_t(bytes.size()), qHashMulti(print, type, bytes.size()));
    }
    return print;
}

FoundRows RowReader::findRows(const RowRequest& request, const RowRules::Condition& rule,
                              const std::optional<QList<qint64>>& among)
{
    SqlParams params(request.userId);
    SelectBuilder builder(m_catalog, params);
    QString condition = builder.ruledCondition(request.table, rowAlias, request.query.where, rule(rowAlias));
    if (among) {
        condition = QStringLiteral("%1.rowid IN (SELECT value FROM json_each(%2)) AND %3")
                        .arg(rowAlias, params.add(rowListOf(*among)), condition);
    }
    const QString sql = QStringLiteral("SELECT %1.rowid, %1.* FROM %2 AS %1 WHERE %3")
                            .arg(rowAlias, RowRules::source(request.rules, request.table), condition);
    StatementCache::Lease statement = m_statements.statement(sql);
    params.bindTo(*statement);
    FoundRows found;
    while (statement->step()) {
        found.rows.append(statement->integer(0));
        found.fingerprints.append(fingerprint(*statement, 1));
    }
    return found;
}

QHash<qint64, size_t> RowReader::fingerprints(const RowRequest& request, const RowRules::Condition& rule,
                                              const QList<qint64>& rows)
{
    SqlParams params(request.userId);
    const QString sql = QStringLiteral("SELECT %1.rowid, %1.* FROM %2 AS %1 "
                                       "WHERE %1.rowid IN (SELECT value FROM json_each(%3)) AND (%4)")
                            .arg(rowAlias, RowRules::source(request.rules, request.table),
                                 params.add(rowListOf(rows)), rule(rowAlias));
    StatementCache::Lease statement = m_statements.statement(sql);
    params.bindTo(*statement);
    QHash<qint64, size_t> prints;
    while (statement->step()) {
        prints.insert(statement->integer(0), fingerprint(*statement, 1));
    }
    return prints;
}

const RowReader::TableSql& RowReader::tableSql(const RowRequest& request)
{
    const std::pair key(&request.table, &request.rules);
    auto found = m_tableSql.find(key);
    if (found == m_tableSql.end()) {
        found = m_tableSql.insert(
            key, {RowRules::source(request.rules, request.table), request.rules.read(rowAlias)});
    }
    return *found;
}

qint64 RowReader::count(const RowRequest& request)
{
    SqlParams params(request.userId);
    SelectBuilder builder(m_catalog, params);
    const TableSql& table = tableSql(request);
    const QString sql =
        QStringLiteral("SELECT count(*) FROM %1 AS %2 WHERE %3")
            .arg(table.source, rowAlias,
                 builder.ruledCondition(request.table, rowAlias, request.query.where, table.readable));
    StatementCache::Lease statement = m_statements.statement(sql);
    params.bindTo(*statement);
    return statement->step() ? statement->integer(0) : 0;
}

QString RowReader::selectSql(const RowRequest& request, const SelectParts& select,
                             const SqlPositions& positions)
{
    const TableSql& tableText = tableSql(request);
    const QString& table = tableText.source;
    const QString& order = select.order;
    QString where;
    if (request.rules.readParts.isEmpty()) {
        where = select.where(tableText.readable);
    } else {
        // Each part finds its first rows on its own index; the page is taken
        // from what they found, which the filters kept already. A view has no
        // rowid: its rows are named by id.
        const QString key = request.table.isView ? QStringLiteral("id") : QStringLiteral("rowid");
        const QString enough = SqlParams::placeholder(positions.enoughRows);
        QStringList parts;
        for (const RowRules::Condition& part : request.rules.readParts) {
            parts.append(QStringLiteral("SELECT %6 FROM (SELECT %1.%6 FROM %2 AS %1 WHERE %3%4 LIMIT %5)")
                             .arg(rowAlias, table, select.where(part(rowAlias)), order, enough, key));
        }
        where = QStringLiteral("%1.%2 IN (%3)").arg(rowAlias, key, parts.join(QStringLiteral(" UNION ")));
    }
    const QString window =
        QStringLiteral(" LIMIT %1 OFFSET %2")
            .arg(SqlParams::placeholder(positions.page), SqlParams::placeholder(positions.page + 1));
    if (order.isEmpty() || request.table.isView || !request.rules.hiddenColumns.isEmpty()) {
        return QStringLiteral("SELECT %1 FROM %2 AS %3 WHERE %4%5%6")
            .arg(select.object, table, rowAlias, where, order, window);
    }
    // The rows are sorted by their row ids alone, and only those of the
    // page become JSON, in the order found: sorting each row's JSON, of
    // every row before the page too, costs more than the read itself.
    return QStringLiteral("SELECT %1 FROM (SELECT %3.rowid AS row_key FROM %2 AS %3 WHERE %4%5%6) "
                          "AS page CROSS JOIN %2 AS %3 ON %3.rowid = page.row_key")
        .arg(select.object, table, rowAlias, where, order, window);
}

HttpResponse RowReader::select(const RowRequest& request)
{
    const qint64 limit = std::min(request.query.limit.value_or(m_limits.maxRows), m_limits.maxRows);
    const qint64 offset = request.query.offset.value_or(0);
    const ReadPlans::Shape shape = ReadPlans::shapeOf(request.table, request.rules, request.query);
    const ReadPlans::Plan* plan = m_plans.find(shape);
    // The values in the order the statement numbers them: the filters', the
    // rows the readable parts gather, the answer's own keys, the page.
    SqlParams params(request.userId);
    SelectBuilder builder(m_catalog, params);
    builder.bindFilterValues(request.table, request.query.where);
    SqlPositions positions;
    positions.enoughRows = params.values().size();
    if (!request.rules.readParts.isEmpty()) {
        params.append(offset > std::numeric_limits<qint64>::max() - limit ? std::numeric_limits<qint64>::max()
                                                                          : limit + offset);
    }
    // A shape not seen before makes its SQL: the selected columns, written
    // as JSON here, or SQLite's JSON of each row with its embedded rows,
    // whose keys are bound on the way.
    SelectParts parts;
    ReadPlans::Plan made;
    if (plan) {
        for (const SqlValue& key : plan->answerKeys) {
            params.append(key);
        }
    } else {
        parts.where = [&](const QString& rule) {
            return builder.ruledConditionOn(request.table, rowAlias, request.query.where, 0, rule);
        };
        parts.order = builder.orderBy(request.table, rowAlias, request.query.order);
        RowWriter writer;
        if (std::optional<QString> columns =
                builder.columns(request.table, rowAlias, request.query.select, writer)) {
            parts.object = *columns;
            made.writer = writer;
        } else {
            const qsizetype keysFrom = params.values().size();
            parts.object = builder.object(request.table, rowAlias, request.query.select);
            made.answerKeys = params.values().mid(keysFrom);
        }
    }
    positions.page = params.values().size();
    params.append(limit);
    params.append(offset);
    if (!plan) {
        made.sql = selectSql(request, parts, positions);
        plan = &m_plans.keep(shape, std::move(made));
    }
    qint64 rows = 0;
    QByteArray body;
    std::optional<qint64> total;
    try {
        body = collect(plan->sql, params, &rows, plan->writer ? &*plan->writer : nullptr);
        if (request.countRows) {
            total = count(request);
        }
    } catch (const DatabaseError& error) {
        throw PgError::fromSqlite(error, request.table.name);
    }
    if (request.singleObject && rows != 1) {
        throw RowAnswer::notOneRow(rows);
    }
    const qint64 first = request.query.offset.value_or(0);
    const qint64 last = first + rows - 1;
    int status = 200;
    if (total && first > *total) {
        throw PgError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                      QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                          .arg(first)
                          .arg(*total));
    }
    if (total && rows < *total) {
        status = 206;
    }
    const bool someRows = first <= last && (!total || *total != 0);
    HttpResponse response = RowAnswer::rows(status, std::move(body), request.singleObject);
    response.headers.append(
        {QByteArrayLiteral("Content-Range"),
         contentRange(someRows ? std::optional(std::pair(first, last)) : std::nullopt, total)});
    return response;
}
