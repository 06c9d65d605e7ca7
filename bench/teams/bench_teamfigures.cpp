#include "teams/HeatmapDays.h"
#include "teams/ProjectHours.h"
#include "teams/TeamActivityFigures.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// A team of 20 with 40 team projects among 100, 25 tasks per project, a few
// running, and 50,000 time entries over the last 30 days, ended_at written
// the way the backend writes it (microseconds and an offset); half carry the
// logged-by address of a member.
struct BusyTeam
{
    ActivityLists lists;
    ActivityMoment moment{QDateTime(QDate(2026, 12, 14), QTime(14, 0), Qt::UTC),
                          QTimeZone("Europe/Amsterdam")};

    BusyTeam()
    {
        QRandomGenerator random(32);
        QList<TeamMember> members;
        for (int m = 0; m < 20; ++m) {
            TeamMember member;
            member.team_id = QStringLiteral("team");
            member.user_id = QStringLiteral("user-%1").arg(m);
            member.email = QStringLiteral("person%1@example.com").arg(m);
            member.role = m == 0 ? TeamRole::owner : TeamRole::editor;
            member.accepted_at = QStringLiteral("2026-11-01T09:00:00.000000+00:00");
            members.append(member);
        }
        lists.membersByTeam.insert(QStringLiteral("team"), members);
        QList<TaskItem> allTasks;
        for (int p = 0; p < 100; ++p) {
            Project project;
            project.id = QStringLiteral("project-%1").arg(p);
            project.name = QStringLiteral("Project %1").arg(p);
            if (p % 5 < 2)
                project.team_id = QStringLiteral("team");
            lists.projects.append(project);
            for (int t = 0; t < 25; ++t) {
                TaskItem task;
                task.id = QStringLiteral("task-%1-%2").arg(p).arg(t);
                task.project_id = project.id;
                task.user_id = *members.at(random.bounded(20)).user_id;
                task.status = random.bounded(50) == 0 ? TaskStatus::inProgress : TaskStatus::notStarted;
                task.time_spent_seconds = random.bounded(100000);
                lists.tasksByProject[project.id].append(task);
                allTasks.append(task);
            }
        }
        for (int e = 0; e < 50000; ++e) {
            const TaskItem& task = allTasks.at(random.bounded(allTasks.size()));
            TimeEntry entry;
            entry.id = QStringLiteral("entry-%1").arg(e);
            entry.task_id = task.id;
            entry.project_id = task.project_id;
            const int who = random.bounded(22); // two of every 22 are not members
            entry.user_id = QStringLiteral("user-%1").arg(who);
            if (e % 2 == 0)
                entry.logged_by_email = QStringLiteral("person%1@example.com").arg(who);
            const QDateTime end = moment.now.addSecs(-qint64(random.bounded(30 * 86400)));
            entry.ended_at = end.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000+00:00"));
            entry.duration_seconds = 60 + random.bounded(7200);
            lists.entriesByTask[task.id].append(entry);
        }
    }
};

const BusyTeam& busyTeam()
{
    static const BusyTeam team;
    return team;
}

void dashboardFigures(benchmark::State& state)
{
    const BusyTeam& team = busyTeam();
    for (auto _ : state)
        benchmark::DoNotOptimize(TeamActivity::figures(team.lists, QStringLiteral("team"), team.moment));
}
BENCHMARK(dashboardFigures)->Unit(benchmark::kMillisecond);

void projectChartDays(benchmark::State& state)
{
    const BusyTeam& team = busyTeam();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProjectHours::buckets(team.lists, QStringLiteral("project-0"), team.moment));
        benchmark::DoNotOptimize(ProjectHours::people(team.lists, QStringLiteral("project-0")));
        benchmark::DoNotOptimize(
            HeatmapDays::compute(team.lists, QStringLiteral("project-0"), 16, std::nullopt, team.moment));
    }
}
BENCHMARK(projectChartDays)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
