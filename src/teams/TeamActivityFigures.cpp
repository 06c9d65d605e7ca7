/*
 * Computes one team's dashboard from the lists handed in. figures first fixes the team's projects
 * and its sorted member lines, then builds a MemberIndex of positions into those lines, and
 * through it credits running tasks and logged time to members. The summary is counted without the
 * index, so work by someone who is not a member shows in the summary but on no member line.
 */
#include "teams/TeamActivityFigures.h"

#include "records/IsoDate.h"
#include "records/WorkAuthor.h"
#include "store/TaskListOrder.h"
#include "teams/TeamRoster.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>

namespace TeamActivity {

namespace {

// Lower bounds of the two sums. At 15:00 on a Wednesday, today starts at 00:00 that day and week
// at 15:00 on the Wednesday before. If that earlier moment cannot be formed, week starts at now.
struct Window
{
    QDateTime today;
    QDateTime week;

    static Window of(const ActivityMoment& moment)
    {
        const QDateTime weekAgo = moment.now.toTimeZone(moment.zone).addDays(-7);
        return Window{moment.startOfToday(), weekAgo.isValid() ? weekAgo : moment.now};
    }
};

// Where the members of the team are found by an entry's address and user.
struct MemberIndex
{
    // Lists of positions, since nothing here rules out two lines with one address or user. The
    // lines must not be reordered or removed while the index is in use.
    QHash<QString, QVarLengthArray<qsizetype, 2>> byEmail;
    QHash<QString, QVarLengthArray<qsizetype, 2>> byUser;

    explicit MemberIndex(const QList<MemberLine>& lines)
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            byEmail[lines.at(i).member.email].append(i);
            if (const std::optional<QString>& user = lines.at(i).member.user_id)
                byUser[*user].append(i);
        }
    }

    // The member who did the entry's work: found by the author's account,
    // else (an account that is gone) by the address the entry keeps. Never
    // the user who answers for the row after a hand-over.
    QVarLengthArray<qsizetype, 2> of(const TimeEntry& entry) const
    {
        const WorkAuthor author = WorkAuthor::of(entry);
        if (author.userId) {
            const auto user = byUser.constFind(*author.userId);
            if (user != byUser.cend())
                return *user;
        }
        // Skipped when the author has an account: if that account is not on the team, nobody is
        // credited, even if a member has the same address.
        if (author.email && !author.userId) {
            const auto email = byEmail.constFind(*author.email);
            if (email != byEmail.cend())
                return *email;
        }
        return {};
    }
};

QList<uint> scalarKey(const QString& email)
{
    // Code points are compared, not UTF-16 units: U+1F600 is stored as a pair that starts with
    // D83D and would otherwise sort before U+FF21.
    return email.normalized(QString::NormalizationForm_C).toUcs4();
}

} // namespace

QList<TeamMember> sortedByEmail(QList<TeamMember> members)
{
    // The keys are worked out once per member instead of twice in every comparison of the sort.
    QList<std::pair<QList<uint>, TeamMember>> keyed;
    keyed.reserve(members.size());
    for (TeamMember& member : members)
        keyed.append({scalarKey(member.email), std::move(member)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<TeamMember> sorted;
    sorted.reserve(keyed.size());
    for (auto& each : keyed)
        sorted.append(std::move(each.second));
    return sorted;
}

Figures figures(const ActivityLists& lists, const QString& teamId, const ActivityMoment& moment)
{
    Figures result;
    const QList<Project> projects = TeamRoster::teamProjects(lists.projects, teamId);
    QSet<QString> projectIds;
    for (const Project& project : projects) {
        projectIds.insert(project.id);
        result.projects.append(ProjectLine{project, TeamRoster::taskCount(lists.tasksByProject, project.id)});
    }

    for (const TeamMember& member : sortedByEmail(lists.membersByTeam.value(teamId)))
        result.members.append(MemberLine{member, 0, 0, std::nullopt});
    // Built after the last member line is added, because it holds positions in exactly this order.
    const MemberIndex index(result.members);

    result.summary.members = result.members.size();
    result.summary.projects = projects.size();
    for (const Project& project : projects) {
        for (const TaskItem& task : lists.tasksByProject.value(project.id)) {
            if (task.status != TaskStatus::inProgress)
                continue;
            // Counted before the runner is looked up, so a timer run by a non-member counts too.
            ++result.summary.running;
            for (qsizetype i : index.byUser.value(timerRunner(task))) {
                // The first match stays. A task whose own project_id differs from the project it
                // is listed under is counted above but shown for no member.
                if (!result.members[i].running && task.project_id == project.id)
                    result.members[i].running = task;
            }
        }
    }

    const Window window = Window::of(moment);
    for (const QList<TimeEntry>& entries : lists.entriesByTask) {
        for (const TimeEntry& entry : entries) {
            if (!projectIds.contains(entry.project_id))
                continue;
            const std::optional<QDateTime> end = isoDate(entry.ended_at);
            if (!end)
                continue;
            // The bounds are tested separately, as week begins later than today when Window::of
            // falls back to now.
            const bool today = *end >= window.today;
            const bool week = *end >= window.week;
            if (!today && !week)
                continue;
            if (today)
                result.summary.todaySeconds += entry.duration_seconds;
            if (week)
                result.summary.weekSeconds += entry.duration_seconds;
            // Where several lines match, they all get the full seconds, while the summary above
            // has them once.
            for (qsizetype i : index.of(entry)) {
                if (today)
                    result.members[i].todaySeconds += entry.duration_seconds;
                if (week)
                    result.members[i].weekSeconds += entry.duration_seconds;
            }
        }
    }
    return result;
}

} // namespace TeamActivity
