/*
 * Sends the price of one task or project to its table and answers the first row that comes back.
 */
#include "pricing/PriceWrites.h"

#include "backend/Supabase.h"

namespace Earnings {

namespace {

// Made outside the coroutines: g++ 12 cannot keep the array of a braced
// list alive across a suspension.
QueryItems rowById(const QString& id)
{
    return {QueryItem{QStringLiteral("id"), QStringLiteral("eq.") + id}};
}

template <typename Row>
std::optional<Row> firstRow(const QList<Row>& rows)
{
    // QList::first() needs a list that is not empty, and an update that matched no row gives an
    // empty one.
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace

// The token, id and price are taken by value so that they live in the coroutine across the
// suspension. The client is only referenced and must outlive the task.
QCoro::Task<std::optional<TaskItem>> writeTaskPrice(Supabase& client, QString token, QString taskId,
                                                    PriceColumns price)
{
    const QList<TaskItem> rows =
        co_await client.update<TaskItem>(QStringLiteral("tasks"), token, rowById(taskId), price);
    co_return firstRow(rows);
}

QCoro::Task<std::optional<Project>> writeProjectBilling(Supabase& client, QString token, QString projectId,
                                                        ProjectBillingWrite write)
{
    const QList<Project> rows =
        co_await client.update<Project>(QStringLiteral("projects"), token, rowById(projectId), write);
    co_return firstRow(rows);
}

} // namespace Earnings
