#include "records/Project.h"

#include "records/Json.h"

Project Project::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    Project project;
    reader.read("id", project.id);
    reader.read("user_id", project.user_id);
    reader.read("team_id", project.team_id);
    reader.read("name", project.name);
    reader.read("description", project.description);
    reader.read("hourly_rate", project.hourly_rate);
    reader.read("total_price", project.total_price);
    reader.read("status", project.status);
    reader.read("created_at", project.created_at);
    reader.read("updated_at", project.updated_at);
    reader.read("billing", project.billing);
    return project;
}

QJsonObject Project::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("user_id", user_id);
    writer.write("team_id", team_id);
    writer.write("name", name);
    writer.write("description", description);
    writer.write("hourly_rate", hourly_rate);
    writer.write("total_price", total_price);
    writer.write("status", status);
    writer.write("created_at", created_at);
    writer.write("updated_at", updated_at);
    writer.write("billing", billing);
    return writer.object();
}
