/*
 * Filters, searches and counts the lists passed in without changing them. The counts look an id up
 * with value(), so an unknown team or project counts as 0.
 */
#include "teams/TeamRoster.h"

#include <algorithm>

namespace TeamRoster {

QList<Team> joinedTeams(const QList<Team>& teams, const QHash<QString, QList<TeamMember>>& membersByTeam,
                        const QString& userId)
{
    QList<Team> joined;
    for (const Team& team : teams) {
        const QList<TeamMember> members = membersByTeam.value(team.id);
        // The owner is never pending, whatever the membership says. For other users an empty
        // accepted_at counts as missing. A team that lists no membership of the user is kept,
        // because only a waiting membership shuts a team out.
        const bool pending = team.owner_id != userId &&
                             std::any_of(members.cbegin(), members.cend(), [&](const TeamMember& m) {
                                 return m.user_id == userId && m.accepted_at.value_or(QString()).isEmpty();
                             });
        if (!pending)
            joined.append(team);
    }
    return joined;
}

std::optional<QString> teamName(const QList<Team>& teams, const QString& teamId)
{
    for (const Team& team : teams) {
        if (team.id == teamId)
            return team.name;
    }
    return std::nullopt;
}

QList<Project> teamProjects(const QList<Project>& projects, const QString& teamId)
{
    QList<Project> shown;
    for (const Project& project : projects) {
        // A project without a team matches no teamId, not even an empty one.
        if (project.team_id && *project.team_id == teamId)
            shown.append(project);
    }
    return shown;
}

qsizetype memberCount(const QHash<QString, QList<TeamMember>>& membersByTeam, const QString& teamId)
{
    return membersByTeam.value(teamId).size();
}

qsizetype taskCount(const QHash<QString, QList<TaskItem>>& tasksByProject, const QString& projectId)
{
    return tasksByProject.value(projectId).size();
}

} // namespace TeamRoster
