#include "records/Team.h"

#include "records/Json.h"

Team Team::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    Team team;
    reader.read("id", team.id);
    reader.read("owner_id", team.owner_id);
    reader.read("name", team.name);
    reader.read("created_at", team.created_at);
    return team;
}

QJsonObject Team::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("owner_id", owner_id);
    writer.write("name", name);
    writer.write("created_at", created_at);
    return writer.object();
}

TeamMember TeamMember::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    TeamMember member;
    reader.read("team_id", member.team_id);
    reader.read("user_id", member.user_id);
    reader.read("email", member.email);
    reader.read("role", member.role);
    reader.read("invited_at", member.invited_at);
    reader.read("accepted_at", member.accepted_at);
    return member;
}

QJsonObject TeamMember::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("team_id", team_id);
    writer.write("user_id", user_id);
    writer.write("email", email);
    writer.write("role", role);
    writer.write("invited_at", invited_at);
    writer.write("accepted_at", accepted_at);
    return writer.object();
}
