/*
 * Maps teams and their memberships to and from JSON through one constexpr table of column names
 * and member pointers for each record. Reading and writing share the table, so the two directions
 * cannot name a column differently.
 */
#include "records/Team.h"

#include "records/JsonFields.h"

#include <tuple>

namespace {

constexpr auto teamFields =
    std::tuple(Json::field("id", &Team::id), Json::field("owner_id", &Team::owner_id),
               Json::field("name", &Team::name), Json::field("created_at", &Team::created_at));

// A member left out here is neither read from JSON nor written to it.
constexpr auto teamMemberFields = std::tuple(
    Json::field("team_id", &TeamMember::team_id), Json::field("user_id", &TeamMember::user_id),
    Json::field("email", &TeamMember::email), Json::field("role", &TeamMember::role),
    Json::field("invited_at", &TeamMember::invited_at), Json::field("accepted_at", &TeamMember::accepted_at));

} // namespace

Team Team::fromJson(const Json::Value& json)
{
    return Json::readFields<Team>(json, teamFields);
}

QJsonObject Team::toJson() const
{
    return Json::writeFields(*this, recordName, teamFields);
}

TeamMember TeamMember::fromJson(const Json::Value& json)
{
    return Json::readFields<TeamMember>(json, teamMemberFields);
}

QJsonObject TeamMember::toJson() const
{
    return Json::writeFields(*this, recordName, teamMemberFields);
}
