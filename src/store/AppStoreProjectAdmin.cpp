/*
 * Decides whether the signed-in user administers a project. The checks run from the project itself
 * to its team: first its creator or the lack of a team, then the team's owner, last an owner role
 * in the member list.
 */
#include "store/AppStore.h"

bool AppStore::isProjectAdmin(const Project& project) const
{
    const std::optional<QString>& me = currentUserId();
    if (!me)
        return false;
    if (project.user_id == *me || !project.team_id)
        return true;

    const QString& teamId = *project.team_id;
    const QList<Team>& knownTeams = teams();
    const auto team =
        std::find_if(knownTeams.cbegin(), knownTeams.cend(), [&](const Team& t) { return t.id == teamId; });
    if (team != knownTeams.cend() && team->owner_id == *me)
        return true;

    const auto members = membersByTeam().constFind(teamId);
    // A team whose members are not held gives no rights here.
    if (members == membersByTeam().cend())
        return false;
    const auto mine = std::find_if(members->cbegin(), members->cend(),
                                   [&](const TeamMember& m) { return m.user_id == *me; });
    return mine != members->cend() && mine->role == TeamRole::owner;
}
