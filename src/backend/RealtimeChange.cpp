/*
 * Turns the JSON payload of a feed message into a typed change. fromPayload() checks the envelope,
 * maps the type text and the table name, and passes change() the row type with the matching
 * factory functions. change() then decodes the row or, for a deletion, takes just the id of the
 * old row. A payload that does not fit gives no change, so the caller can skip the message.
 */
#include "backend/RealtimeChange.h"

#include "records/Json.h"

namespace {

enum class ChangeType { insert, update, remove };

std::optional<ChangeType> changeType(const QString& text)
{
    if (text == QLatin1String("INSERT"))
        return ChangeType::insert;
    if (text == QLatin1String("UPDATE"))
        return ChangeType::update;
    if (text == QLatin1String("DELETE"))
        return ChangeType::remove;
    return std::nullopt;
}

// The changed row as a Record, or none when it is missing or does not decode.
template <typename Record>
std::optional<Record> decodedRecord(const QJsonObject& data)
{
    const QJsonValue record = data.value(QLatin1String("record"));
    if (!record.isObject())
        return std::nullopt;
    // A decode error stops here, so one malformed row costs that change and not the connection
    // that delivered it.
    try {
        return Record::fromJson(record);
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    }
}

// The change of one table: `inserted` and `updated` build it from the row,
// `deleted` from the old row's id.
template <typename Record, typename FromRecord, typename FromId>
std::optional<RealtimeChange> change(const QJsonObject& data, ChangeType type, FromRecord inserted,
                                     FromRecord updated, FromId deleted)
{
    if (type == ChangeType::remove) {
        // A missing "old_record" becomes an empty object here, so its id is undefined and fails
        // the string check.
        const QJsonValue id = data.value(QLatin1String("old_record")).toObject().value(QLatin1String("id"));
        if (!id.isString())
            return std::nullopt;
        return deleted(id.toString());
    }
    std::optional<Record> record = decodedRecord<Record>(data);
    if (!record)
        return std::nullopt;
    return type == ChangeType::insert ? inserted(std::move(*record)) : updated(std::move(*record));
}

} // namespace

std::optional<RealtimeChange> RealtimeChange::fromPayload(const QJsonObject& payload)
{
    const QJsonValue dataValue = payload.value(QLatin1String("data"));
    if (!dataValue.isObject())
        return std::nullopt;
    const QJsonObject data = dataValue.toObject();
    const QJsonValue table = data.value(QLatin1String("table"));
    const QJsonValue typeText = data.value(QLatin1String("type"));
    if (!table.isString() || !typeText.isString())
        return std::nullopt;
    const std::optional<ChangeType> type = changeType(typeText.toString());
    if (!type)
        return std::nullopt;

    const QString name = table.toString();
    if (name == QLatin1String("tasks"))
        return change<TaskItem>(data, *type, &taskInserted, &taskUpdated, &taskDeleted);
    if (name == QLatin1String("time_entries"))
        return change<TimeEntry>(data, *type, &entryInserted, &entryUpdated, &entryDeleted);
    // Inserts and updates are not told apart for projects and trips, so both places take the same
    // factory.
    if (name == QLatin1String("projects"))
        return change<Project>(data, *type, &projectUpserted, &projectUpserted, &projectDeleted);
    if (name == QLatin1String("trips"))
        return change<Trip>(data, *type, &tripUpserted, &tripUpserted, &tripDeleted);
    return std::nullopt;
}
