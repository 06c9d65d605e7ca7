#include "store/TaskTotals.h"

#include "backend/Supabase.h"
#include "records/Json.h"
#include "store/PagedRead.h"
#include "store/RowQueries.h"
#include "store/TaskArea.h"

using namespace Qt::StringLiterals;

using RowQueries::byId;

namespace {

const QString tasksTable = u"tasks"_s;

QueryItems durationsQuery(const QString& taskId)
{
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

std::optional<TaskItem> firstRow(const QList<TaskItem>& rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace

QCoro::Task<std::optional<TaskItem>> TaskTotals::addSeconds(QString taskId, qint64 fallback, qint64 seconds,
                                                            QString token)
{
    const std::optional<TaskItem> current = co_await TaskArea::fetchTask(taskId, token);
    const qint64 total = (current ? current->time_spent_seconds : fallback) + seconds;
    co_return firstRow(
        co_await Supabase::shared().update<TaskItem>(tasksTable, token, byId(taskId), TaskTotalPatch{total}));
}

QCoro::Task<std::optional<TaskItem>> TaskTotals::setToSumOfEntries(QString taskId, QString token,
                                                                   qint64 pageSize)
{
    const QList<DurationRow> durations = co_await PagedRead::selectAll<DurationRow>(
        u"time_entries"_s, token, durationsQuery(taskId), pageSize);
    qint64 total = 0;
    for (const DurationRow& row : durations)
        total += row.duration_seconds;
    co_return firstRow(
        co_await Supabase::shared().update<TaskItem>(tasksTable, token, byId(taskId), TaskTotalPatch{total}));
}
