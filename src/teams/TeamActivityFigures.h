#pragma once

#include "teams/ActivityLists.h"

#include <optional>

// The figures of the team activity dashboard for one team, derived afresh
// from the team's lists at each drawing. Only stored time entries count,
// never the time of a timer that still runs. An entry counts for the team
// when it is on one of the team's projects, whoever made it; it counts for
// the member who did its work (WorkAuthor), never for the user who answers
// for the row after a hand-over. A running task counts for its runner.
namespace TeamActivity {

struct Summary
{
    qsizetype members = 0;
    // Tasks of the team's projects whose timer runs, whoever runs them.
    qsizetype running = 0;
    qsizetype projects = 0;
    qint64 todaySeconds = 0;
    qint64 weekSeconds = 0;

    bool operator==(const Summary&) const = default;
};

struct MemberLine
{
    TeamMember member;
    qint64 todaySeconds = 0;
    qint64 weekSeconds = 0;
    // The first task of the team's projects whose timer the member runs.
    std::optional<TaskItem> running;
};

struct ProjectLine
{
    Project project;
    qsizetype taskCount = 0;
};

struct Figures
{
    Summary summary;
    // Sorted by address.
    QList<MemberLine> members;
    // In the store's order.
    QList<ProjectLine> projects;
};

// Today runs from the start of the current day in the user's zone; the
// seven days from the same clock time seven calendar days ago. Both bounds
// include their start and have no end.
Figures figures(const ActivityLists& lists, const QString& teamId, const ActivityMoment& moment);

// The memberships sorted by address: canonical (NFC) forms compared by their
// Unicode scalar values, capitals before small letters; equal addresses keep
// their order.
QList<TeamMember> sortedByEmail(QList<TeamMember> members);

} // namespace TeamActivity
