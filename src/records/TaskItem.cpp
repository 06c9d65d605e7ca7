#include "records/TaskItem.h"

#include "records/Json.h"

TaskAssignee TaskAssignee::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    TaskAssignee assignee;
    reader.read("user_id", assignee.user_id);
    reader.read("email", assignee.email);
    return assignee;
}

QJsonObject TaskAssignee::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("user_id", user_id);
    writer.write("email", email);
    return writer.object();
}

TaskNote TaskNote::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    TaskNote note;
    reader.read("id", note.id);
    reader.read("text", note.text);
    reader.read("created_at", note.created_at);
    reader.read("author_email", note.author_email);
    return note;
}

QJsonObject TaskNote::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("text", text);
    writer.write("created_at", created_at);
    writer.write("author_email", author_email);
    return writer.object();
}

Subtask Subtask::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    Subtask subtask;
    reader.read("id", subtask.id);
    reader.read("title", subtask.title);
    reader.read("done", subtask.done);
    return subtask;
}

QJsonObject Subtask::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("title", title);
    writer.write("done", done);
    return writer.object();
}

TaskAttachments TaskAttachments::fromJson(const Json::Value& json)
{
    if (json.kind() == Json::Kind::array)
        return {};
    const Json::ObjectReader reader(json, recordName);
    TaskAttachments attachments;
    reader.read("_assignees", attachments.assignees);
    reader.read("_notes", attachments.notes);
    reader.read("_position", attachments.position);
    reader.read("_subtasks", attachments.subtasks);
    reader.read("_category", attachments.category);
    return attachments;
}

QJsonObject TaskAttachments::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("_assignees", assignees);
    writer.write("_notes", notes);
    writer.write("_position", position);
    writer.write("_subtasks", subtasks);
    writer.write("_category", category);
    return writer.object();
}

TaskItem TaskItem::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    TaskItem task;
    reader.read("id", task.id);
    reader.read("user_id", task.user_id);
    reader.read("project_id", task.project_id);
    reader.read("title", task.title);
    reader.read("description", task.description);
    reader.read("status", task.status);
    reader.read("priority", task.priority);
    reader.read("due_date", task.due_date);
    reader.read("hourly_rate", task.hourly_rate);
    reader.read("total_price", task.total_price);
    reader.read("time_spent_seconds", task.time_spent_seconds);
    reader.read("started_at", task.started_at);
    reader.read("created_at", task.created_at);
    reader.read("updated_at", task.updated_at);
    reader.read("attachments", task.attachments);
    reader.read("billing", task.billing);
    return task;
}

QJsonObject TaskItem::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("user_id", user_id);
    writer.write("project_id", project_id);
    writer.write("title", title);
    writer.write("description", description);
    writer.write("status", status);
    writer.write("priority", priority);
    writer.write("due_date", due_date);
    writer.write("hourly_rate", hourly_rate);
    writer.write("total_price", total_price);
    writer.write("time_spent_seconds", time_spent_seconds);
    writer.write("started_at", started_at);
    writer.write("created_at", created_at);
    writer.write("updated_at", updated_at);
    writer.write("attachments", attachments);
    writer.write("billing", billing);
    return writer.object();
}
