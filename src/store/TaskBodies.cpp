/*
 * Turns each task, timer and time-entry body into the JSON object for its write. A toJson() hands
 * its fields to a Json::ObjectWriter under the column names and returns the finished object; the
 * time-entry body goes through timeEntryColumns() instead. None of them checks values or changes
 * state, so a body can be encoded repeatedly.
 */
#include "store/TaskBodies.h"

#include "records/Json.h"
#include "records/TimeEntryFields.h"

QJsonObject TimeEntryInsert::toJson() const
{
    return Json::writeFields(*this, "TimeEntryInsert", timeEntryColumns<TimeEntryInsert>());
}

// Neither the status nor the time spent is written, so both are left to the backend for a new row.
// createTask() fills in `id` and `user_id` before it calls this.
QJsonObject TaskInsert::toJson() const
{
    Json::ObjectWriter writer("TaskInsert");
    writer.write("id", id);
    writer.write("user_id", user_id);
    writer.write("project_id", project_id);
    writer.write("title", title);
    writer.write("priority", priority);
    writer.write("description", description);
    writer.write("hourly_rate", hourly_rate);
    writer.write("total_price", total_price);
    writer.write("billing", billing);
    writer.write("due_date", due_date);
    return writer.object();
}

QJsonObject TaskPatch::toJson() const
{
    Json::ObjectWriter writer("TaskPatch");
    writer.write("title", title);
    writer.write("description", description);
    writer.write("priority", priority);
    writer.write("due_date", due_date);
    return writer.object();
}

QJsonObject TaskStatusPatch::toJson() const
{
    Json::ObjectWriter writer("TaskStatusPatch");
    writer.write("status", status);
    return writer.object();
}

QJsonObject TaskAttachmentsPatch::toJson() const
{
    Json::ObjectWriter writer("TaskAttachmentsPatch");
    writer.write("attachments", attachments);
    return writer.object();
}

QJsonObject TaskMovePatch::toJson() const
{
    Json::ObjectWriter writer("TaskMovePatch");
    writer.write("project_id", project_id);
    return writer.object();
}

QJsonObject StartTimerPatch::toJson() const
{
    Json::ObjectWriter writer("StartTimerPatch");
    writer.write("started_at", started_at);
    // Fixed rather than a field, so a start time is not sent without the status that makes it a
    // running timer.
    writer.write("status", TaskStatus::inProgress);
    return writer.object();
}

QJsonObject StopTimerPatch::toJson() const
{
    Json::ObjectWriter writer("StopTimerPatch");
    // An explicit null: a key left out would leave the old start time in the row.
    writer.write("started_at", Json::Nullable<QString>(nullptr));
    writer.write("status", status);
    writer.write("time_spent_seconds", time_spent_seconds);
    return writer.object();
}

QJsonObject TimerRestorePatch::toJson() const
{
    Json::ObjectWriter writer("TimerRestorePatch");
    writer.write("started_at", started_at);
    writer.write("status", TaskStatus::inProgress);
    writer.write("time_spent_seconds", time_spent_seconds);
    return writer.object();
}
