/*
 * Converts the assistant's answer and its project and task drafts to and from JSON. Each record
 * has one table that pairs JSON keys with members, and both fromJson and toJson pass that table to
 * the shared Json helpers, so the two directions use the same keys. The records nest: a result
 * holds tasks and projects, and a project holds tasks of its own.
 */
#include "records/AIParseResult.h"

#include "records/JsonFields.h"

#include <tuple>

namespace {

// The key strings are the JSON format and the member pointers are checked by the compiler.
// Renaming a member must therefore leave its key alone, and a new member needs an entry here or it
// is neither read nor written.
constexpr auto aiTaskDraftFields = std::tuple(
    Json::field("title", &AITaskDraft::title), Json::field("description", &AITaskDraft::description),
    Json::field("priority", &AITaskDraft::priority), Json::field("due_date", &AITaskDraft::due_date),
    Json::field("hourly_rate", &AITaskDraft::hourly_rate),
    Json::field("total_price", &AITaskDraft::total_price), Json::field("minutes", &AITaskDraft::minutes));

constexpr auto aiProjectDraftFields = std::tuple(
    Json::field("name", &AIProjectDraft::name), Json::field("description", &AIProjectDraft::description),
    Json::field("hourly_rate", &AIProjectDraft::hourly_rate),
    Json::field("total_price", &AIProjectDraft::total_price),
    Json::field("team_name", &AIProjectDraft::team_name), Json::field("tasks", &AIProjectDraft::tasks));

// Tasks can appear here directly and also inside each entry of `projects`; they are separate lists
// and nothing here merges them.
constexpr auto aiParseResultFields = std::tuple(
    Json::field("intent", &AIParseResult::intent), Json::field("project_name", &AIParseResult::project_name),
    Json::field("project_hourly_rate", &AIParseResult::project_hourly_rate),
    Json::field("tasks", &AIParseResult::tasks), Json::field("task_title", &AIParseResult::task_title),
    Json::field("minutes", &AIParseResult::minutes), Json::field("notes", &AIParseResult::notes),
    Json::field("projects", &AIParseResult::projects));

} // namespace

AITaskDraft AITaskDraft::fromJson(const Json::Value& json)
{
    return Json::readFields<AITaskDraft>(json, aiTaskDraftFields);
}

QJsonObject AITaskDraft::toJson() const
{
    return Json::writeFields(*this, recordName, aiTaskDraftFields);
}

AIProjectDraft AIProjectDraft::fromJson(const Json::Value& json)
{
    return Json::readFields<AIProjectDraft>(json, aiProjectDraftFields);
}

QJsonObject AIProjectDraft::toJson() const
{
    return Json::writeFields(*this, recordName, aiProjectDraftFields);
}

AIParseResult AIParseResult::fromJson(const Json::Value& json)
{
    return Json::readFields<AIParseResult>(json, aiParseResultFields);
}

QJsonObject AIParseResult::toJson() const
{
    return Json::writeFields(*this, recordName, aiParseResultFields);
}
