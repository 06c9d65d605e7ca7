#include "records/TimeEntry.h"

#include "records/Json.h"

TimeEntry TimeEntry::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    TimeEntry entry;
    reader.read("id", entry.id);
    reader.read("user_id", entry.user_id);
    reader.read("task_id", entry.task_id);
    reader.read("project_id", entry.project_id);
    reader.read("started_at", entry.started_at);
    reader.read("ended_at", entry.ended_at);
    reader.read("duration_seconds", entry.duration_seconds);
    reader.read("logged_by_user_id", entry.logged_by_user_id);
    reader.read("logged_by_email", entry.logged_by_email);
    return entry;
}

QJsonObject TimeEntry::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("user_id", user_id);
    writer.write("task_id", task_id);
    writer.write("project_id", project_id);
    writer.write("started_at", started_at);
    writer.write("ended_at", ended_at);
    writer.write("duration_seconds", duration_seconds);
    writer.write("logged_by_user_id", logged_by_user_id);
    writer.write("logged_by_email", logged_by_email);
    return writer.object();
}
