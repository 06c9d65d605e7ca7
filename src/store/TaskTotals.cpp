/*
 * Changes a task's stored total without losing a total that someone else writes meanwhile. Each
 * try reads the row, computes the new total and updates only where the old one still stands,
 * through TaskQueries::holdingTotal(). An empty answer means that no row matched, so the loop
 * starts again from a fresh read. Nothing is kept between calls.
 */
#include "store/TaskTotals.h"

#include "backend/Supabase.h"
#include "records/Json.h"
#include "store/PagedRead.h"
#include "store/RowQueries.h"
#include "store/TaskArea.h"
#include "store/TaskQueries.h"

using namespace Qt::StringLiterals;

namespace {

const QString taskTotalsTasksTable = u"tasks"_s;

QueryItems durationsQuery(const QString& taskId)
{
    // Without a fixed order, successive pages could repeat or skip rows.
    return {{u"select"_s, u"duration_seconds"_s},
            RowQueries::equals(u"task_id"_s, taskId),
            {u"order"_s, u"id.asc"_s}};
}

struct DurationRow
{
    static constexpr const char* recordName = "DurationRow";

    qint64 duration_seconds = 0;

    static DurationRow fromJson(const QJsonValue& json)
    {
        const Json::ObjectReader reader(json, recordName);
        DurationRow row;
        reader.read("duration_seconds", row.duration_seconds);
        return row;
    }
};

struct TaskTotalPatch
{
    qint64 time_spent_seconds = 0;

    QJsonObject toJson() const
    {
        Json::ObjectWriter writer("TaskTotalPatch");
        writer.write("time_spent_seconds", time_spent_seconds);
        return writer.object();
    }
};

} // namespace

QCoro::Task<std::optional<TaskItem>> TaskTotals::addSeconds(QString taskId, qint64 seconds, QString token)
{
    // Read 600 and add 60: 660 is written only over 600. If the row holds 700 by then, nothing
    // matches, and the second try writes 760 over 700.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<TaskItem> current = co_await TaskArea::fetchTask(taskId, token);
        if (!current)
            co_return std::nullopt;
        const qint64 read = current->time_spent_seconds;
        const QList<TaskItem> rows = co_await Supabase::shared().update<TaskItem>(
            taskTotalsTasksTable, token, TaskQueries::holdingTotal(taskId, read),
            TaskTotalPatch{read + seconds});
        if (!rows.isEmpty())
            co_return rows.first();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<TaskItem>> TaskTotals::setToSumOfEntries(QString taskId, QString token,
                                                                   qint64 pageSize)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Read before the entries: a total changed while their pages arrive no longer matches the
        // filter, and the entries are summed anew.
        const std::optional<TaskItem> current = co_await TaskArea::fetchTask(taskId, token);
        if (!current)
            co_return std::nullopt;
        const QList<DurationRow> durations = co_await PagedRead::selectAll<DurationRow>(
            u"time_entries"_s, token, durationsQuery(taskId), pageSize);
        // Stays 0 for a task without entries, which resets its total.
        qint64 total = 0;
        for (const DurationRow& row : durations)
            total += row.duration_seconds;
        const QList<TaskItem> rows = co_await Supabase::shared().update<TaskItem>(
            taskTotalsTasksTable, token, TaskQueries::holdingTotal(taskId, current->time_spent_seconds),
            TaskTotalPatch{total});
        if (!rows.isEmpty())
            co_return rows.first();
    }
    co_return std::nullopt;
}
