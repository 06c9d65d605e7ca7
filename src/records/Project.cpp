/*
 * Reads and writes a project through a single table, so both directions use the same keys. A
 * member missing from the table keeps its default on reading and is left out on writing.
 */
#include "records/Project.h"

#include "records/JsonFields.h"

#include <tuple>

namespace {

constexpr auto projectFields = std::tuple(
    Json::field("id", &Project::id), Json::field("user_id", &Project::user_id),
    Json::field("team_id", &Project::team_id), Json::field("name", &Project::name),
    Json::field("description", &Project::description), Json::field("hourly_rate", &Project::hourly_rate),
    Json::field("total_price", &Project::total_price), Json::field("status", &Project::status),
    Json::field("created_at", &Project::created_at), Json::field("updated_at", &Project::updated_at),
    Json::field("billing", &Project::billing));

} // namespace

// Fills a default-constructed Project in the order of the table.
Project Project::fromJson(const Json::Value& json)
{
    return Json::readFields<Project>(json, projectFields);
}

QJsonObject Project::toJson() const
{
    return Json::writeFields(*this, recordName, projectFields);
}
