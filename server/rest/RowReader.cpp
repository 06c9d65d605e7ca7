#include "RowReader.h"

#include "RowJson.h"
#include "SelectBuilder.h"
#include "SqlParams.h"
#include "StatementCache.h"
#include "core/Database.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

const QString rowAlias = QStringLiteral("t0");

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

PgError notOneRow(qint64 rows)
{
    return PgError(406, QStringLiteral("PGRST116"),
                   QStringLiteral("Cannot coerce the result to a single JSON object"),
                   QStringLiteral("The result contains %1 rows").arg(rows));
}

} // namespace RowAnswer

QByteArray RowReader::collect(const QString& sql, const SqlParams& params, qint64* rows)
{
    StatementCache::Lease statement = m_statements.statement(sql);
    params.bindTo(*statement);
    // Qt's own appending copies the whole array too often for answers of
    // many megabytes; the capacity doubles here instead. It starts small:
    // most answers are a row or a few, and a large first block cost a
    // single-row read more than its query.
    QByteArray body;
    body.reserve(2 * 1024);
    body.append('[');
    qint64 collected = 0;
    while (statement->step()) {
        const QByteArray row = statement->blob(0);
        if (body.size() + row.size() + 2 > body.capacity()) {
            body.reserve(2 * (body.size() + row.size() + 2));
        }
        if (body.size() > 1) {
            body.append(',');
        }
        body.append(row);
        ++collected;
    }
    body.append(']');
    if (rows) {
        *rows = collected;
    }
    return body;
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
        QStringLiteral("SELECT count(*) FROM %1 AS %2 WHERE %3 AND (%4)")
            .arg(table.source, rowAlias, builder.condition(request.table, rowAlias, request.query.where),
                 table.readable);
    StatementCache::Lease statement = m_statements.statement(sql);
    params.bindTo(*statement);
    return statement->step() ? statement->integer(0) : 0;
}

HttpResponse RowReader::select(const RowRequest& request)
{
    RowQuery window;
    window.offset = request.query.offset;
    window.limit = std::min(request.query.limit.value_or(m_maxRows), m_maxRows);
    SqlParams params(request.userId);
    SelectBuilder builder(m_catalog, params);
    const TableSql& tableText = tableSql(request);
    const QString& table = tableText.source;
    const QString filters = builder.condition(request.table, rowAlias, request.query.where);
    const QString order = builder.orderBy(request.table, rowAlias, request.query.order);
    QString readable = tableText.readable;
    if (!request.rules.readParts.isEmpty()) {
        // Each part finds its first rows on its own index; the page is taken
        // from what they found. A view has no rowid: its rows are named by id.
        const QString key = request.table.isView ? QStringLiteral("id") : QStringLiteral("rowid");
        const qint64 offset = request.query.offset.value_or(0);
        const QString enough = params.add(offset > std::numeric_limits<qint64>::max() - *window.limit
                                              ? std::numeric_limits<qint64>::max()
                                              : *window.limit + offset);
        QStringList parts;
        for (const RowRules::Condition& part : request.rules.readParts) {
            parts.append(QStringLiteral("SELECT %7 FROM (SELECT %1.%7 FROM %2 AS %1 WHERE %3 AND (%4)%5 "
                                        "LIMIT %6)")
                             .arg(rowAlias, table, filters, part(rowAlias), order, enough, key));
        }
        readable = QStringLiteral("%1.%2 IN (%3)").arg(rowAlias, key, parts.join(QStringLiteral(" UNION ")));
    }
    const QString object = builder.object(request.table, rowAlias, request.query.select);
    QString sql;
    if (order.isEmpty() || request.table.isView || !request.rules.hiddenColumns.isEmpty()) {
        sql = QStringLiteral("SELECT %1 FROM %2 AS %3 WHERE %4 AND (%5)%6%7")
                  .arg(object, table, rowAlias, filters, readable, order, builder.window(window));
    } else {
        // The rows are sorted by their row ids alone, and only those of the
        // page become JSON, in the order found: sorting each row's JSON, of
        // every row before the page too, costs more than the read itself.
        sql =
            QStringLiteral("SELECT %1 FROM (SELECT %3.rowid AS row_key FROM %2 AS %3 WHERE %4 AND (%5)%6%7) "
                           "AS page CROSS JOIN %2 AS %3 ON %3.rowid = page.row_key")
                .arg(object, table, rowAlias, filters, readable, order, builder.window(window));
    }
    qint64 rows = 0;
    QByteArray body;
    std::optional<qint64> total;
    try {
        body = collect(sql, params, &rows);
        if (request.countRows) {
            total = count(request);
        }
    } catch (const DatabaseError& error) {
        throw PgError::fromSqlite(error, request.table.name);
    }
    if (request.singleObject && rows != 1) {
        throw RowAnswer::notOneRow(rows);
    }
    // The range answered, as PostgREST states it: "first-last/total", "*"
    // for an empty range or an unknown total.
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
    const QByteArray range = (someRows ? QByteArray::number(first) + '-' + QByteArray::number(last) : "*") +
                             '/' + (total ? QByteArray::number(*total) : "*");
    HttpResponse response = RowAnswer::rows(status, std::move(body), request.singleObject);
    response.headers.append({QByteArray("Content-Range"), range});
    return response;
}
