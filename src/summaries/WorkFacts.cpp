/*
 * Turns time entries, tasks and projects into the plain numbers and names that a stand-up and a
 * weekly recap are written from. Entries are dated by their end, sorted, and added up per task in
 * DayWork; Names then resolves ids to titles and project names. The stand-up groups by calendar
 * day of the zone, while the recap compares two rolling windows of fixed length. Neither one
 * filters by user, so a caller that wants one person's facts has to run ownWork first and pass its
 * two lists on. Rounding to minutes happens after the seconds are summed, so short entries still
 * count towards totals.
 */
#include "summaries/WorkFacts.h"

#include "pricing/ProjectMoney.h"
#include "records/DayKey.h"
#include "records/IsoDate.h"
#include "records/MoneyRounding.h"
#include "records/WorkAuthor.h"
#include "store/TaskListOrder.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace WorkSummary {

namespace {

constexpr qint64 weekSeconds = 604800;
// One cap shared by task lines, planned items, recap projects and completed titles. It is a
// qsizetype so that std::min can compare it with size() without a cast.
constexpr qsizetype maxLines = 8;

// An entry with its readable end, in input order.
struct DatedEntry
{
    // Points into the list given to byEnd, so that list must outlive the result and stay
    // unmodified meanwhile.
    const TimeEntry* entry;
    QDateTime end;
};

// Entries whose end parses, earliest end first; equal ends keep input order.
QList<DatedEntry> byEnd(const QList<TimeEntry>& entries)
{
    QList<DatedEntry> dated;
    for (const TimeEntry& entry : entries) {
        if (const std::optional<QDateTime> end = isoDate(entry.ended_at))
            dated.append({&entry, *end});
    }
    // The order matters beyond this function: DayWork remembers tasks in the order they are met,
    // which later breaks ties between equal times and orders the recap's completed tasks.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const DatedEntry& a, const DatedEntry& b) { return a.end < b.end; });
    return dated;
}

// Maps ids to pointers into `rows`, without copying the rows. When an id occurs twice, the first
// row wins.
template <typename Row>
QHash<QString, const Row*> indexById(const QList<Row>& rows)
{
    QHash<QString, const Row*> index;
    for (const Row& row : rows) {
        if (!index.contains(row.id))
            index.insert(row.id, &row);
    }
    return index;
}

// Seconds per task on one day, with the tasks in the order first met.
struct DayWork
{
    QHash<QString, qint64> seconds;
    QStringList order;
    qint64 total = 0;

    void add(const QString& taskId, qint64 duration)
    {
        // Must run before the += below, because operator[] inserts the missing key and the task
        // would then never enter `order`.
        if (!seconds.contains(taskId))
            order.append(taskId);
        seconds[taskId] += duration;
        total += duration;
    }
};

// Id lookups over the tasks and projects of one call. It holds pointers into both lists, so it
// must not outlive them. An unknown id gives a null pointer, an empty project name, and false for
// archived.
class Names
{
public:
    Names(const QList<TaskItem>& tasks, const QList<Project>& projects)
        : m_tasks(indexById(tasks)), m_projects(indexById(projects))
    {}

    const TaskItem* task(const QString& id) const { return m_tasks.value(id); }
    const Project* project(const QString& id) const { return m_projects.value(id); }
    QString projectName(const QString& id) const
    {
        const Project* project = m_projects.value(id);
        return project ? project->name : QString();
    }
    bool archivedProject(const QString& id) const
    {
        const Project* project = m_projects.value(id);
        return project && project->status == ProjectStatus::archived;
    }

private:
    QHash<QString, const TaskItem*> m_tasks;
    QHash<QString, const Project*> m_projects;
};

// At most eight lines of a day, most seconds first; tasks without a record are dropped.
QList<TaskLine> lines(const DayWork& day, const Names& names)
{
    QStringList kept;
    for (const QString& id : day.order) {
        // Drops tasks that would show as 0 minutes: 29 s rounds to 0 and goes, 30 s rounds to 1
        // and stays. The day's total still includes the dropped seconds.
        if (roundedMinutes(day.seconds.value(id)) >= 1)
            kept.append(id);
    }
    // Compares seconds, not rounded minutes, so 130 s comes before 125 s although both show as 2
    // minutes. Equal seconds keep the order first met.
    std::stable_sort(kept.begin(), kept.end(), [&day](const QString& a, const QString& b) {
        return day.seconds.value(a) > day.seconds.value(b);
    });
    QList<TaskLine> result;
    // The cut to eight comes before the lookup: with ten kept ids and one without a record among
    // the first eight, seven lines result.
    for (const QString& id : kept.first(std::min(kept.size(), maxLines))) {
        if (const TaskItem* task = names.task(id))
            result.append(
                {task->title, names.projectName(task->project_id), roundedMinutes(day.seconds.value(id))});
    }
    return result;
}

// The due date's first ten characters, taken as a day key without parsing: "2024-03-05T10:00"
// gives "2024-03-05". Keys of that form sort as text in date order, which the callers' < and <=
// rely on. A shorter text counts as no due date.
std::optional<QString> dueDay(const TaskItem& task)
{
    if (!task.due_date || task.due_date->size() < 10)
        return std::nullopt;
    return task.due_date->left(10);
}

// Picks the in-progress task with the latest start. A task whose start can't be parsed is chosen
// only when no other has a readable one, and then reports 0 minutes. Equal starts keep the earlier
// task in the list, and a start after `now` gives 0 rather than a negative time.
std::optional<TaskLine> runningTask(const QList<TaskItem>& tasks, const Names& names, const QDateTime& now)
{
    const TaskItem* running = nullptr;
    std::optional<QDateTime> runningStart;
    for (const TaskItem& task : tasks) {
        if (task.status != TaskStatus::inProgress || !task.started_at)
            continue;
        const std::optional<QDateTime> start = isoDate(task.started_at);
        const bool later = !running || (start && (!runningStart || *start > *runningStart));
        if (later) {
            running = &task;
            runningStart = start;
        }
    }
    if (!running)
        return std::nullopt;
    const qint64 seconds = runningStart ? runningStart->secsTo(now) : 0;
    return TaskLine{running->title, names.projectName(running->project_id),
                    std::max<qint64>(0, roundedMinutes(seconds))};
}

// Open tasks outside archived projects that are high priority or due by today. With today at
// 2024-03-05, a normal task due on the 4th or 5th is in and one due on the 6th is out, while a
// high-priority task is in whatever its date.
QList<PlannedItem> plannedItems(const QList<TaskItem>& tasks, const Names& names, const QString& today)
{
    struct Candidate
    {
        PlannedItem item;
        qsizetype position;
    };
    QList<Candidate> candidates;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const TaskItem& task = tasks[i];
        if (task.status == TaskStatus::completed || names.archivedProject(task.project_id))
            continue;
        const std::optional<QString> due = dueDay(task);
        const bool high = task.priority == TaskPriority::high;
        if (!high && !(due && *due <= today))
            continue;
        candidates.append(
            {PlannedItem{task.title, names.projectName(task.project_id), due, due && *due < today, high}, i});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.item.overdue != b.item.overdue)
            return a.item.overdue;
        // Stands in for a missing date so that undated tasks sort behind dated ones: "2024-03-09"
        // is less than "9999" as text.
        const QString dueA = a.item.dueDate.value_or(u"9999"_s);
        const QString dueB = b.item.dueDate.value_or(u"9999"_s);
        if (dueA != dueB)
            return dueA < dueB;
        if (a.item.highPriority != b.item.highPriority)
            return a.item.highPriority;
        // std::sort is not stable, so the input position settles full ties and keeps the result
        // the same on every run.
        return a.position < b.position;
    });
    QList<PlannedItem> planned;
    for (const Candidate& candidate : candidates.first(std::min(candidates.size(), maxLines)))
        planned.append(candidate.item);
    return planned;
}

} // namespace

qint64 roundedMinutes(qint64 seconds)
{
    // Divides as a double to keep the fraction: 90 s is 1.5 and becomes 2, where integer division
    // would give 1.
    return static_cast<qint64>(std::round(static_cast<double>(seconds) / 60.0));
}

// Minutes and tasks of today are tested separately because they can disagree: two tasks of 20 s
// each leave no task line, yet their 40 s round to 1 minute.
bool StandupFacts::isEmpty() const
{
    return !lastWorkday && todayMinutes == 0 && todayTasks.isEmpty() && !running && planned.isEmpty();
}

// Walks the last workday, today, the running task and then the plan, each title before its
// project. Empty texts are skipped, but repeats stay, so a project shared by three tasks appears
// three times.
QStringList StandupFacts::names() const
{
    QStringList names;
    const auto add = [&names](const QString& text) {
        if (!text.isEmpty())
            names.append(text);
    };
    QList<TaskLine> taskLines = lastWorkday ? lastWorkday->tasks : QList<TaskLine>();
    taskLines += todayTasks;
    if (running)
        taskLines.append(*running);
    for (const TaskLine& line : taskLines) {
        add(line.title);
        add(line.project);
    }
    for (const PlannedItem& item : planned) {
        add(item.title);
        add(item.project);
    }
    return names;
}

QStringList RecapFacts::names() const
{
    QStringList names;
    for (const ProjectLine& line : projects)
        names.append(line.name);
    return names + completedTasks;
}

std::pair<QList<TimeEntry>, QList<TaskItem>>
ownWork(const QList<TimeEntry>& entries, const QList<TaskItem>& tasks, const std::optional<QString>& userId)
{
    if (!userId)
        return {entries, tasks};
    QList<TimeEntry> own;
    QSet<QString> taskIds;
    for (const TimeEntry& entry : entries) {
        if (WorkAuthor::of(entry).is(*userId)) {
            own.append(entry);
            taskIds.insert(entry.task_id);
        }
    }
    const auto assignedToUser = [&userId](const TaskItem& task) {
        if (!task.attachments || !task.attachments->assignees)
            return false;
        const QList<TaskAssignee>& assignees = *task.attachments->assignees;
        return std::any_of(assignees.begin(), assignees.end(),
                           [&userId](const TaskAssignee& assignee) { return assignee.user_id == *userId; });
    };
    QList<TaskItem> ownTasks;
    for (const TaskItem& task : tasks) {
        // A completed task gets in only through the user's own time entries; being its creator or
        // assignee is enough only while it is open.
        const bool openAndMine =
            task.status != TaskStatus::completed && (task.user_id == *userId || assignedToUser(task));
        if (!taskIds.contains(task.id) && !openAndMine)
            continue;
        // Stores a copy, so clearing the start below leaves the caller's task alone. Without a
        // start, runningTask passes over it, but it can still appear as planned work.
        ownTasks.append(task);
        // A timer that another member runs on the task is not the user's running work.
        if (task.status == TaskStatus::inProgress && timerRunner(task) != *userId)
            ownTasks.last().started_at.reset();
    }
    return {own, ownTasks};
}

StandupFacts standupFacts(const QList<TimeEntry>& entries, const QList<TaskItem>& tasks,
                          const QList<Project>& projects, const QDateTime& now, const QTimeZone& zone)
{
    const Names names(tasks, projects);
    const QDateTime local = now.toTimeZone(zone);
    const QDate todayDate = local.date();

    StandupFacts facts;
    facts.today = DayKey::key(now, zone);

    // Days are counted on the calendar of the zone, never as multiples of
    // 24 hours, so a daylight-saving change keeps every boundary at midnight.
    const QDateTime windowStart = todayDate.addDays(-7).startOfDay(zone);
    QHash<QString, DayWork> days;
    // An entry counts whole on the day it ends: one hour from 23:30 to 00:30 adds all 3600 s to
    // the second day. Entries ending after `now` are left out.
    for (const DatedEntry& dated : byEnd(entries)) {
        if (dated.end < windowStart || dated.end > now)
            continue;
        days[DayKey::key(dated.end, zone)].add(dated.entry->task_id, dated.entry->duration_seconds);
    }

    QString lastKey;
    // The hash has no order, so every day is looked at to find the latest one before today. A day
    // that rounds to 0 minutes is passed over in favour of an earlier one.
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
        if (it.key() < facts.today && roundedMinutes(it->total) >= 1 && it.key() > lastKey)
            lastKey = it.key();
    }
    if (!lastKey.isEmpty()) {
        const DayWork& day = days[lastKey];
        const QString yesterday = todayDate.addDays(-1).toString(u"yyyy-MM-dd"_s);
        facts.lastWorkday =
            LastWorkday{lastKey, lastKey == yesterday, roundedMinutes(day.total), lines(day, names)};
    }
    if (const auto today = days.constFind(facts.today); today != days.cend()) {
        facts.todayMinutes = roundedMinutes(today->total);
        facts.todayTasks = lines(*today, names);
    }
    facts.running = runningTask(tasks, names, now);
    facts.planned = plannedItems(tasks, names, facts.today);
    return facts;
}

RecapFacts recapFacts(const QList<TimeEntry>& entries, const QList<TaskItem>& tasks,
                      const QList<Project>& projects, double defaultHourlyRate, const QString& currency,
                      const QDateTime& now, const QTimeZone& zone)
{
    const Names names(tasks, projects);
    const QDateTime weekStart = now.addSecs(-weekSeconds);
    const QDateTime previousStart = weekStart.addSecs(-weekSeconds);

    RecapFacts facts;
    facts.from = DayKey::key(weekStart, zone);
    facts.to = DayKey::key(now, zone);
    facts.currency = currency;

    qint64 previousSeconds = 0;
    DayWork week;
    QSet<QString> daysWorked;
    QHash<QString, qint64> projectSeconds;
    for (const DatedEntry& dated : byEnd(entries)) {
        const TimeEntry& entry = *dated.entry;
        // The windows share no instant: an entry ending exactly at weekStart belongs to the recap
        // week, not to the previous one.
        if (dated.end >= previousStart && dated.end < weekStart) {
            previousSeconds += entry.duration_seconds;
        } else if (dated.end >= weekStart && dated.end <= now) {
            week.add(entry.task_id, entry.duration_seconds);
            if (entry.duration_seconds >= 1)
                daysWorked.insert(DayKey::key(dated.end, zone));
            const TaskItem* task = names.task(entry.task_id);
            // The task's current project wins over the one stored on the entry, which is used only
            // when the task is unknown.
            projectSeconds[task ? task->project_id : entry.project_id] += entry.duration_seconds;
        }
    }
    facts.totalMinutes = roundedMinutes(week.total);
    facts.previousTotalMinutes = roundedMinutes(previousSeconds);
    // A window of seven times 24 hours that starts mid-afternoon touches eight calendar days, so
    // the count is capped at 7.
    facts.daysWorked = std::min<qint64>(daysWorked.size(), 7);

    struct Candidate
    {
        ProjectLine line;
        qint64 seconds;
    };
    QList<Candidate> candidates;
    double moneyTotal = 0;
    for (auto it = projectSeconds.cbegin(); it != projectSeconds.cend(); ++it) {
        QList<TaskItem> projectTasks;
        for (const TaskItem& task : tasks) {
            if (task.project_id == it.key() && week.seconds.value(task.id) > 0)
                projectTasks.append(task);
        }
        const double money = Earnings::projectMoney(names.project(it.key()), projectTasks, &week.seconds,
                                                    defaultHourlyRate, Earnings::completedOnly)
                                 .total;
        // Sums unrounded amounts, before the cut to eight and the name check. Two projects at
        // 10.004 each show 10.00, but the total is 20.01.
        moneyTotal += money;
        if (it.value() <= 0 && money <= 0)
            continue;
        // The guard avoids dividing by zero. 5400 s of 7200 s gives 75; shares are rounded one by
        // one, so three equal projects show 33 each and sum to 99.
        const qint64 share = week.total < 1
                                 ? 0
                                 : static_cast<qint64>(std::round(static_cast<double>(it.value()) * 100.0 /
                                                                  static_cast<double>(week.total)));
        candidates.append(
            {ProjectLine{names.projectName(it.key()), roundedMinutes(it.value()), round2(money), share},
             it.value()});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        // Candidates come out of a hash in no fixed order, so the name decides between equal
        // times.
        return a.line.name < b.line.name;
    });
    for (const Candidate& candidate : candidates.first(std::min(candidates.size(), maxLines))) {
        if (!candidate.line.name.isEmpty())
            facts.projects.append(candidate.line);
    }

    // Lists tasks that are completed now and have an entry in the week, ordered by the end of
    // their first such entry; when they were completed is not looked at.
    for (const QString& id : week.order) {
        const TaskItem* task = names.task(id);
        if (task && task->status == TaskStatus::completed && facts.completedTasks.size() < maxLines)
            facts.completedTasks.append(task->title);
    }
    // Looks at all the tasks passed in, with or without tracked time. A task due today is not yet
    // overdue, since the comparison is strict.
    for (const TaskItem& task : tasks) {
        const std::optional<QString> due = dueDay(task);
        if (task.status != TaskStatus::completed && due && *due < facts.to &&
            !names.archivedProject(task.project_id))
            ++facts.overdueOpenTasks;
    }
    facts.earningsTotal = round2(moneyTotal);
    return facts;
}

} // namespace WorkSummary
