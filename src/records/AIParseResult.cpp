#include "records/AIParseResult.h"

#include "records/Json.h"

AITaskDraft AITaskDraft::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    AITaskDraft draft;
    reader.read("title", draft.title);
    reader.read("description", draft.description);
    reader.read("priority", draft.priority);
    reader.read("due_date", draft.due_date);
    reader.read("hourly_rate", draft.hourly_rate);
    reader.read("total_price", draft.total_price);
    reader.read("minutes", draft.minutes);
    return draft;
}

QJsonObject AITaskDraft::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("title", title);
    writer.write("description", description);
    writer.write("priority", priority);
    writer.write("due_date", due_date);
    writer.write("hourly_rate", hourly_rate);
    writer.write("total_price", total_price);
    writer.write("minutes", minutes);
    return writer.object();
}

AIProjectDraft AIProjectDraft::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    AIProjectDraft draft;
    reader.read("name", draft.name);
    reader.read("description", draft.description);
    reader.read("hourly_rate", draft.hourly_rate);
    reader.read("total_price", draft.total_price);
    reader.read("team_name", draft.team_name);
    reader.read("tasks", draft.tasks);
    return draft;
}

QJsonObject AIProjectDraft::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("name", name);
    writer.write("description", description);
    writer.write("hourly_rate", hourly_rate);
    writer.write("total_price", total_price);
    writer.write("team_name", team_name);
    writer.write("tasks", tasks);
    return writer.object();
}

AIParseResult AIParseResult::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    AIParseResult result;
    reader.read("intent", result.intent);
    reader.read("project_name", result.project_name);
    reader.read("project_hourly_rate", result.project_hourly_rate);
    reader.read("tasks", result.tasks);
    reader.read("task_title", result.task_title);
    reader.read("minutes", result.minutes);
    reader.read("notes", result.notes);
    reader.read("projects", result.projects);
    return result;
}

QJsonObject AIParseResult::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("intent", intent);
    writer.write("project_name", project_name);
    writer.write("project_hourly_rate", project_hourly_rate);
    writer.write("tasks", tasks);
    writer.write("task_title", task_title);
    writer.write("minutes", minutes);
    writer.write("notes", notes);
    writer.write("projects", projects);
    return writer.object();
}
