/*
 * Fetches older time entries in a slim form: spansQuery sets the time range and the four columns,
 * PagedRead gathers the pages as EntrySpan rows, and read() copies these into TimeEntry values.
 */
#include "store/EarlierEntries.h"

#include "records/Json.h"
#include "store/PagedRead.h"

namespace {

// The columns of an entry that a period's figures read.
struct EntrySpan
{
    static constexpr const char* recordName = "EntrySpan";
    QString id;
    QString task_id;
    QString ended_at;
    qint64 duration_seconds = 0;

    static EntrySpan fromJson(const QJsonValue& json)
    {
        const Json::ObjectReader reader(json, recordName);
        EntrySpan row;
        reader.read("id", row.id);
        reader.read("task_id", row.task_id);
        reader.read("ended_at", row.ended_at);
        reader.read("duration_seconds", row.duration_seconds);
        return row;
    }
};

QueryItems spansQuery(const QString& before, const std::optional<QString>& from)
{
    // The columns named here, those EntrySpan reads and those read() copies belong together; a new
    // one has to be added in all three places. The range is half open: from 08:00 and before 10:00
    // takes an entry that ended at 08:00 and leaves out one that ended at 10:00, so adjoining
    // periods share no entry.
    QueryItems query{{QStringLiteral("select"), QStringLiteral("id,task_id,ended_at,duration_seconds")},
                     {QStringLiteral("ended_at"), QStringLiteral("lt.") + before}};
    // A second filter on the same column; both have to hold.
    if (from)
        query.append({QStringLiteral("ended_at"), QStringLiteral("gte.") + *from});
    return query;
}

} // namespace

namespace EarlierEntries {

QCoro::Task<QList<TimeEntry>> read(QString token, QString before, std::optional<QString> from,
                                   qint64 pageSize)
{
    const QueryItems query = spansQuery(before, from);
    const QList<EntrySpan> spans = co_await PagedRead::selectNewestFirst<EntrySpan>(
        QStringLiteral("time_entries"), token, query, pageSize);
    QList<TimeEntry> entries;
    entries.reserve(spans.size());
    for (const EntrySpan& span : spans) {
        TimeEntry& entry = entries.emplaceBack();
        entry.id = span.id;
        entry.task_id = span.task_id;
        entry.ended_at = span.ended_at;
        entry.duration_seconds = span.duration_seconds;
    }
    co_return entries;
}

} // namespace EarlierEntries
