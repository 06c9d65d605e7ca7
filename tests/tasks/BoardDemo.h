/*
 * Builds a profile, two projects, two team members, five tasks and their time entries in memory,
 * and puts them into the store through its own replace calls and StoreSeed. The rows refer to each
 * other by literal ids, so an id changed in one place has to change wherever it is used.
 * demoTask() makes the base of each task and fill() then sets what differs. Timers and entries are
 * reckoned back from the program's clock, while the one due date is fixed.
 */
#pragma once

#include "TaskSamples.h"
#include "records/Clock.h"
#include "store/AppStore.h"
#include "store/StoreSeed.h"

// A store filled as after a reload of a small freelance business: two
// projects, one of them with tasks in every state and two people's time on
// one task, for pictures and for tests that need a full board without a server.
namespace BoardDemo {

inline const QString projectId = QStringLiteral("p-site");
inline const QString inspectedId = QStringLiteral("t-design");

inline TaskItem demoTask(const QString& id, const QString& title, qint64 position)
{
    TaskItem task = TaskSamples::task(id, projectId);
    task.title = title;
    // `attachments` is optional. Giving it a value here is what lets fill() write through
    // `attachments->` without checking first.
    task.attachments = TaskAttachments{};
    task.attachments->position = position;
    return task;
}

inline void fill(AppStore& store)
{
    // Read once, so that every timer and entry below is measured from the same moment.
    const QDateTime now = Clock::now();
    Profile profile;
    profile.id = QStringLiteral("me");
    profile.currency = QStringLiteral("EUR");
    profile.default_hourly_rate = 85;
    store.setProfile(profile);
    // The same id that TaskSamples writes as `user_id` on its rows, which makes them the current
    // user's own.
    StoreSeed::currentUserId(store, QStringLiteral("me"));

    Project site = TaskSamples::project(projectId, QStringLiteral("Bakery website"));
    site.team_id = QStringLiteral("team");
    site.hourly_rate = 90;
    Project brand = TaskSamples::project(QStringLiteral("p-brand"), QStringLiteral("Brand book"));
    store.account().replaceProjects({site, brand});
    TeamMember mate;
    mate.team_id = QStringLiteral("team");
    mate.user_id = QStringLiteral("u-ines");
    mate.email = QStringLiteral("ines@studio.example");
    TeamMember other = mate;
    other.user_id = QStringLiteral("u-bas");
    other.email = QStringLiteral("bas@studio.example");
    StoreSeed::membersByTeam(store, {{QStringLiteral("team"), {mate, other}}});

    TaskItem design = demoTask(inspectedId, QStringLiteral("Design the order page"), 0);
    design.priority = TaskPriority::high;
    design.description = QStringLiteral("Three steps: basket, delivery slot, payment. Mobile first.");
    design.due_date = QStringLiteral("2026-12-18");
    design.time_spent_seconds = 4 * 3600 + 20 * 60;
    design.attachments->subtasks =
        QList<Subtask>{{QStringLiteral("S1"), QStringLiteral("Wireframes"), true},
                       {QStringLiteral("S2"), QStringLiteral("Visual design"), false},
                       {QStringLiteral("S3"), QStringLiteral("Review with client"), false}};
    design.attachments->assignees = QList<TaskAssignee>{{*mate.user_id, mate.email}};

    TaskItem running = demoTask(QStringLiteral("t-copy"), QStringLiteral("Write the product copy"), 1);
    running.status = TaskStatus::inProgress;
    // The timer has been running for 25 min 12 s (1512 s) at `now`, beside the 3600 s already
    // tracked on the task.
    running.started_at = TaskSamples::isoText(now.addSecs(-25 * 60 - 12));
    running.time_spent_seconds = 3600;
    running.attachments->category = TaskCategory::internalWork;

    TaskItem fixed = demoTask(QStringLiteral("t-logo"), QStringLiteral("Logo clean-up"), 3);
    fixed.billing = Billing{};
    fixed.billing->model = BillingModel::fixed;
    fixed.billing->amount = 450;
    fixed.priority = TaskPriority::low;

    // Position 2 although it is built after the logo task at 3: the order of the list handed to
    // the store differs from the order by position.
    TaskItem admin = demoTask(QStringLiteral("t-invoice"), QStringLiteral("Send the November invoice"), 2);
    admin.attachments->category = TaskCategory::admin;
    admin.hourly_rate = 60;
    // A teammate's timer runs on it: the row says whose, and offers no button.
    admin.status = TaskStatus::inProgress;
    admin.started_at = TaskSamples::isoText(now.addSecs(-8 * 60));
    admin.started_by = mate.user_id;

    TaskItem done = demoTask(QStringLiteral("t-kickoff"), QStringLiteral("Kick-off meeting"), 4);
    done.status = TaskStatus::completed;
    done.time_spent_seconds = 5400;

    store.tasks().replaceAllTasks({{projectId, {design, running, fixed, admin, done}}});

    QList<TimeEntry> entries;
    // Each entry ends `daysAgo` days before `now` and starts `seconds` earlier: e3 ends two days
    // ago and began 9000 s, or two and a half hours, before that. The task and project are set
    // afterwards because TaskSamples::entry() fills in ids of its own.
    const auto add = [&](const QString& id, qint64 seconds, qint64 daysAgo, const QString& who) {
        TimeEntry entry = TaskSamples::entry(id, seconds, now.addDays(-daysAgo), who);
        entry.task_id = inspectedId;
        entry.project_id = projectId;
        entries.append(entry);
    };
    add(QStringLiteral("e1"), 1800, 0, QStringLiteral("me@studio.example"));
    add(QStringLiteral("e2"), 2400, 1, mate.email);
    add(QStringLiteral("e3"), 9000, 2, QStringLiteral("me@studio.example"));
    add(QStringLiteral("e4"), 1500, 4, mate.email);
    add(QStringLiteral("e5"), 2100, 5, QStringLiteral("me@studio.example"));
    // Its 5400 s equal the kick-off task's `time_spent_seconds`; change the two together.
    TimeEntry kickoff = TaskSamples::entry(QStringLiteral("e6"), 5400, now.addDays(-6));
    kickoff.task_id = done.id;
    kickoff.project_id = projectId;
    // The kick-off entry is in the map by task but not in the list passed beside it, which holds
    // the inspected task's five.
    store.entries().replaceAllEntries({{inspectedId, entries}, {done.id, {kickoff}}}, entries);
    StoreSeed::billedEntryIds(store, {QStringLiteral("e6")});
}

} // namespace BoardDemo
