#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/Team.h"

#include <QHash>
#include <QList>
#include <QString>

// Which of the store's teams the signed-in user is in, and what a team holds.
// The backend lets an invitee read the team it is invited to; until the
// invitation is accepted the team is an invitation, not one of the user's teams.
namespace TeamRoster {

// The teams in the store's order, without those where the user's own
// membership waits for acceptance.
QList<Team> joinedTeams(const QList<Team>& teams, const QHash<QString, QList<TeamMember>>& membersByTeam,
                        const QString& userId);

// The team's name, or none when the store does not hold the team.
std::optional<QString> teamName(const QList<Team>& teams, const QString& teamId);

// The projects whose team is `teamId`, in the store's order.
QList<Project> teamProjects(const QList<Project>& projects, const QString& teamId);

// Memberships of the team, invited and accepted alike.
qsizetype memberCount(const QHash<QString, QList<TeamMember>>& membersByTeam, const QString& teamId);

// The project's tasks of every status.
qsizetype taskCount(const QHash<QString, QList<TaskItem>>& tasksByProject, const QString& projectId);

} // namespace TeamRoster
