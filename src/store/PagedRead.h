#pragma once

#include "backend/QueryItems.h"
#include "backend/Supabase.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <memory>

// Every row a query matches, read page by page ("limit" and "offset"): the
// backend answers at most a capped number of rows per request (the hosted
// one 1,000 by default) and says nothing of the rows it leaves out. The
// query's order must be complete (end it with a unique column), or rows move
// between pages. Touches nothing but the backend client.
namespace PagedRead {

// What a read throws when it was asked to stop before its next page.
class Stopped : public std::exception
{
public:
    const char* what() const noexcept override { return "the read was stopped"; }
};

// `query` without its "limit" and "offset" items, followed by "limit" =
// `pageSize` and "offset" = `offset`.
QueryItems pageQuery(const QueryItems& query, qint64 offset, qint64 pageSize);

// `query` with its order set to "ended_at.desc,id.desc" and "limit" =
// `pageSize`; after a page whose last row ended at `lastEndedAt` with id
// `lastId`, also limited to the rows below that one in this order.
QueryItems newestFirstPageQuery(const QueryItems& query, qint64 pageSize, const QString& lastEndedAt = {},
                                const QString& lastId = {});

// The pages one after the other until a page holds fewer than `pageSize`
// rows; the first failing page fails the whole read. When `stop` is given
// and set before a next page, the read throws Stopped instead.
template <typename Row>
QCoro::Task<QList<Row>> selectAll(QString table, QString token, QueryItems query, qint64 pageSize,
                                  std::shared_ptr<const bool> stop = nullptr)
{
    QList<Row> rows;
    for (;;) {
        if (stop && *stop)
            throw Stopped();
        const QList<Row> page =
            co_await Supabase::shared().select<Row>(table, token, pageQuery(query, rows.size(), pageSize));
        rows.append(page);
        if (page.size() < pageSize)
            co_return rows;
    }
}

// Every row of `query`, newest end first, in pages that each start below the
// last row of the page before (by "ended_at" and then "id"), so that the
// backend never skips rows it has answered already. `Row` has the text
// fields `ended_at` (never empty) and `id`. Stops and fails as selectAll.
template <typename Row>
QCoro::Task<QList<Row>> selectNewestFirst(QString table, QString token, QueryItems query, qint64 pageSize,
                                          std::shared_ptr<const bool> stop = nullptr)
{
    QList<Row> rows;
    for (;;) {
        if (stop && *stop)
            throw Stopped();
        const QueryItems paged =
            rows.isEmpty() ? newestFirstPageQuery(query, pageSize)
                           : newestFirstPageQuery(query, pageSize, rows.last().ended_at, rows.last().id);
        const QList<Row> page = co_await Supabase::shared().select<Row>(table, token, paged);
        rows.append(page);
        if (page.size() < pageSize)
            co_return rows;
    }
}

} // namespace PagedRead
