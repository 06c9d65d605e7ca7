/*
 * Converts tasks and the records nested in them to and from JSON. The assignee, note, subtask and
 * task records each go through a table of keys and members that reading and writing share.
 * TaskAttachments lists its fields by hand in both directions, because its reader must first deal
 * with a stored array. Each record passes its own recordName to the reader or writer it uses.
 */
#include "records/TaskItem.h"

#include "records/JsonFields.h"

#include <tuple>

namespace {

constexpr auto taskAssigneeFields =
    std::tuple(Json::field("user_id", &TaskAssignee::user_id), Json::field("email", &TaskAssignee::email));

constexpr auto taskNoteFields = std::tuple(
    Json::field("id", &TaskNote::id), Json::field("text", &TaskNote::text),
    Json::field("created_at", &TaskNote::created_at), Json::field("author_email", &TaskNote::author_email));

constexpr auto subtaskFields =
    std::tuple(Json::field("id", &Subtask::id), Json::field("title", &Subtask::title),
               Json::field("done", &Subtask::done));

// `attachments` and `billing` are SharedOptional members, so the field type deduced for them is
// the wrapper and not the record inside it.
constexpr auto taskItemFields = std::tuple(
    Json::field("id", &TaskItem::id), Json::field("user_id", &TaskItem::user_id),
    Json::field("project_id", &TaskItem::project_id), Json::field("title", &TaskItem::title),
    Json::field("description", &TaskItem::description), Json::field("status", &TaskItem::status),
    Json::field("priority", &TaskItem::priority), Json::field("due_date", &TaskItem::due_date),
    Json::field("hourly_rate", &TaskItem::hourly_rate), Json::field("total_price", &TaskItem::total_price),
    Json::field("time_spent_seconds", &TaskItem::time_spent_seconds),
    Json::field("started_at", &TaskItem::started_at), Json::field("started_by", &TaskItem::started_by),
    Json::field("created_at", &TaskItem::created_at), Json::field("updated_at", &TaskItem::updated_at),
    Json::field("attachments", &TaskItem::attachments), Json::field("billing", &TaskItem::billing));

} // namespace

TaskAssignee TaskAssignee::fromJson(const Json::Value& json)
{
    return Json::readFields<TaskAssignee>(json, taskAssigneeFields);
}

QJsonObject TaskAssignee::toJson() const
{
    return Json::writeFields(*this, recordName, taskAssigneeFields);
}

TaskNote TaskNote::fromJson(const Json::Value& json)
{
    return Json::readFields<TaskNote>(json, taskNoteFields);
}

QJsonObject TaskNote::toJson() const
{
    return Json::writeFields(*this, recordName, taskNoteFields);
}

Subtask Subtask::fromJson(const Json::Value& json)
{
    return Json::readFields<Subtask>(json, subtaskFields);
}

QJsonObject Subtask::toJson() const
{
    return Json::writeFields(*this, recordName, subtaskFields);
}

TaskAttachments TaskAttachments::fromJson(const Json::Value& json)
{
    // Decided before a reader is made, so the elements of the array are not looked at: [] and [1,
    // 2] both give a default-constructed value. Writing that value back gives an object, not an
    // array.
    if (json.kind() == Json::Kind::array)
        return {};
    const Json::ObjectReader reader(json, recordName);
    TaskAttachments attachments;
    // These keys are repeated in toJson(). A key changed in only one of the two would make a field
    // that is written under one name and looked up under another.
    reader.read("_assignees", attachments.assignees);
    reader.read("_notes", attachments.notes);
    reader.read("_position", attachments.position);
    reader.read("_subtasks", attachments.subtasks);
    reader.read("_category", attachments.category);
    return attachments;
}

// Passes absent fields to the writer as well, leaving their treatment to ObjectWriter::write().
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
    return Json::readFields<TaskItem>(json, taskItemFields);
}

QJsonObject TaskItem::toJson() const
{
    return Json::writeFields(*this, recordName, taskItemFields);
}
