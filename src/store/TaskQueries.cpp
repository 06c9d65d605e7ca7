/*
 * Builds the filters that make a task write conditional. The check and the write are one request:
 * a row that no longer meets the filter is not changed, and callers such as TaskWrites and
 * TaskTotals read the empty answer as a condition that failed.
 */
#include "store/TaskQueries.h"

#include "store/RowQueries.h"
#include "store/Timestamps.h"

using namespace Qt::StringLiterals;

namespace TaskQueries {

namespace {

QueryItem idIs(const QString& id)
{
    return RowQueries::equals(u"id"_s, id);
}

} // namespace

QueryItems row(const QString& id)
{
    return {{u"select"_s, u"*"_s}, idIs(id)};
}

QueryItems notRunning(const QString& id)
{
    // Also matches a row in progress without a start, and one with a start that is not in
    // progress.
    return {idIs(id), {u"or"_s, u"(status.neq.in_progress,started_at.is.null)"_s}};
}

QueryItems unchangedSince(const QString& id, const std::optional<QString>& updatedAt)
{
    if (!updatedAt)
        return {idIs(id)};
    return {idIs(id), RowQueries::equals(u"updated_at"_s, *updatedAt)};
}

QueryItems runningWithoutStart(const QString& id)
{
    return {idIs(id), {u"status"_s, u"eq.in_progress"_s}, {u"started_at"_s, u"is.null"_s}};
}

QueryItems stopped(const QString& id)
{
    return {idIs(id), {u"started_at"_s, u"is.null"_s}};
}

QueryItems claimQuery(const QString& taskId, const QString& startedAt)
{
    // A start time that gives no filter value cannot be compared; then a task running with
    // whatever start matches.
    const std::optional<QString> value = timestampFilterValue(startedAt);
    return {idIs(taskId),
            {u"status"_s, u"eq.in_progress"_s},
            {u"started_at"_s, value ? u"eq."_s + *value : u"not.is.null"_s}};
}

QueryItems holdingTotal(const QString& id, qint64 total)
{
    return {idIs(id), RowQueries::equals(u"time_spent_seconds"_s, QString::number(total))};
}

QueryItems claimQueryHoldingTotal(const QString& taskId, const QString& startedAt, qint64 total)
{
    QueryItems query = claimQuery(taskId, startedAt);
    query.append(RowQueries::equals(u"time_spent_seconds"_s, QString::number(total)));
    return query;
}

} // namespace TaskQueries
