#pragma once

#include "records/Project.h"
#include "records/TaskItem.h"
#include "store/AppStore.h"
#include "store/TimerStore.h"
#include "support/TestClock.h"

#include <QPointer>

#include <functional>
#include <memory>

// A clock the test sets and a one-second tick it fires.
struct ManualTime
{
    TestClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC)};
    std::function<void()> onTick;
    QPointer<QObject> handle;

    std::unique_ptr<TimerStore> makeTimer()
    {
        return std::make_unique<TimerStore>([this](std::function<void()> tick) {
            onTick = std::move(tick);
            auto made = std::make_unique<QObject>();
            handle = made.get();
            return made;
        });
    }

    void advance(qint64 seconds)
    {
        clock.advance(seconds);
        if (!handle.isNull())
            onTick();
    }
};

// Rows put straight into a store's lists, for screens shown without a server.
namespace LocalRows {

inline Project project(const QString& id, const QString& name)
{
    Project row;
    row.id = id;
    row.name = name;
    return row;
}

inline TaskItem task(const QString& id, const QString& projectId, const QString& title,
                     std::optional<QDateTime> runningSince = std::nullopt, qint64 storedSeconds = 0)
{
    TaskItem row;
    row.id = id;
    row.project_id = projectId;
    row.title = title;
    row.time_spent_seconds = storedSeconds;
    if (runningSince) {
        row.status = TaskStatus::inProgress;
        row.started_at = runningSince->toUTC().toString(Qt::ISODate);
    }
    return row;
}

inline void seed(AppStore& store, QList<Project> projects, QList<TaskItem> tasks)
{
    store.account().replaceProjects(std::move(projects));
    QHash<QString, QList<TaskItem>> lists;
    for (const TaskItem& row : tasks)
        lists[row.project_id].append(row);
    store.tasks().replaceAllTasks(std::move(lists));
}

} // namespace LocalRows
