/*
 * Builds the JSON bodies for creating a project, changing some of its columns and setting its
 * team.
 */
#include "store/ProjectBodies.h"

#include "records/Json.h"

QJsonObject ProjectInsert::toJson() const
{
    Json::ObjectWriter writer("ProjectInsert");
    writer.write("user_id", user_id);
    writer.write("team_id", team_id);
    writer.write("name", name);
    writer.write("description", description);
    writer.write("hourly_rate", hourly_rate);
    writer.write("status", status);
    writer.write("billing", billing);
    writer.write("total_price", total_price);
    return writer.object();
}

// An absent value cannot clear a column through this body, because only fields that carry
// something are sent.
QJsonObject ProjectPatch::toJson() const
{
    Json::ObjectWriter writer("ProjectPatch");
    writer.write("name", name);
    writer.write("description", description);
    writer.write("hourly_rate", hourly_rate);
    writer.write("status", status);
    writer.write("team_id", team_id);
    return writer.object();
}

QJsonObject ProjectTeamPatch::toJson() const
{
    Json::ObjectWriter writer("ProjectTeamPatch");
    // The wrapper keeps the key when there is no team and sends null, which moves the project back
    // to personal.
    writer.write("team_id", Json::Nullable<QString>::orNull(team_id));
    return writer.object();
}
