#include "RowService.h"

#include "PgError.h"
#include "RowJson.h"
#include "SelectBuilder.h"
#include "SqlParams.h"
#include "StatementCache.h"
#include "core/Database.h"

namespace {

const QString rowAlias = QStringLiteral("t0");

HttpResponse jsonAnswer(int status, QByteArray body)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

} // namespace

QByteArray RowService::collect(const QString& sql, const SqlParams& params)
{
    StatementCache::Lease statement = m_statements.statement(sql);
    params.bindTo(*statement);
    // Qt's own appending copies the whole array too often for answers of
    // many megabytes; the capacity doubles here instead.
    QByteArray body;
    body.reserve(64 * 1024);
    body.append('[');
    while (statement->step()) {
        const QByteArray row = statement->blob(0);
        if (body.size() + row.size() + 2 > body.capacity()) {
            body.reserve(2 * (body.size() + row.size() + 2));
        }
        if (body.size() > 1) {
            body.append(',');
        }
        body.append(row);
    }
    body.append(']');
    return body;
}

HttpResponse RowService::select(const RowRequest& request)
{
    SqlParams params(request.userId);
    SelectBuilder builder(m_catalog, params);
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 AS %3 WHERE %4 AND (%5)%6%7")
            .arg(builder.object(request.table, rowAlias, request.query.select),
                 RowJson::quoted(request.table.name), rowAlias,
                 builder.condition(request.table, rowAlias, request.query.where),
                 request.rules.read(rowAlias), builder.orderBy(request.table, rowAlias, request.query.order),
                 builder.window(request.query));
    try {
        return jsonAnswer(200, collect(sql, params));
    } catch (const DatabaseError& error) {
        throw PgError::fromSqlite(error, request.table.name);
    }
}
