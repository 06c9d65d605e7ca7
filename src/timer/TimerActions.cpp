#include "timer/TimerActions.h"

#include "accounts/AuthStore.h"
#include "store/Alive.h"
#include "store/AppStore.h"

namespace TimerActions {

std::optional<QString> focusProject(const AppStore& store, const std::optional<QString>& pickerProjectId)
{
    if (pickerProjectId && !pickerProjectId->isEmpty())
        return pickerProjectId;
    const std::optional<QString>& selected = store.view().selectedProjectId();
    if (selected && !selected->isEmpty())
        return selected;
    return std::nullopt;
}

QList<TaskItem> openTasks(const AppStore& store, const QString& projectId)
{
    QList<TaskItem> open;
    for (const TaskItem& task : store.tasks().filteredSortedTasks(projectId)) {
        if (task.status != TaskStatus::completed)
            open.append(task);
    }
    return open;
}

QCoro::Task<void> togglePlay(AppStore& store, AuthStore& auth, std::optional<QString> pickerProjectId)
{
    TaskArea& tasks = store.tasks();
    if (const std::optional<TaskItem> running = tasks.runningTask()) {
        co_await tasks.stopTimer(*running, auth);
        co_return;
    }
    const std::optional<QString> project = focusProject(store, pickerProjectId);
    if (!project)
        co_return;
    const QList<TaskItem> open = openTasks(store, *project);
    if (open.isEmpty())
        co_return;
    co_await tasks.startTimer(open.first(), auth);
}

QCoro::Task<void> stepTask(AppStore& store, AuthStore& auth, std::optional<QString> pickerProjectId,
                           int direction)
{
    TaskArea& tasks = store.tasks();
    if (const std::optional<TaskItem> running = tasks.runningTask()) {
        if (const std::optional<TaskItem> neighbour = tasks.neighborTask(*running, direction)) {
            const Alive alive(&tasks, &auth);
            co_await tasks.stopTimer(*running, auth);
            if (!alive)
                co_return;
            co_await tasks.startTimer(*neighbour, auth);
            co_return;
        }
    }
    const std::optional<QString> project = focusProject(store, pickerProjectId);
    if (!project)
        co_return;
    const QList<TaskItem> open = openTasks(store, *project);
    if (open.isEmpty())
        co_return;
    co_await tasks.startTimer(direction < 1 ? open.last() : open.first(), auth);
}

} // namespace TimerActions
