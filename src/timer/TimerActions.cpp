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

namespace {

// The last (direction < 1) or first open task of the project in focus.
std::optional<TaskItem> focusTask(const AppStore& store, const std::optional<QString>& pickerProjectId,
                                  int direction)
{
    const std::optional<QString> project = focusProject(store, pickerProjectId);
    if (!project)
        return std::nullopt;
    const QList<TaskItem> open = openTasks(store, *project);
    if (open.isEmpty())
        return std::nullopt;
    return direction < 1 ? open.last() : open.first();
}

} // namespace

QCoro::Task<void> togglePlay(AppStore& store, AuthStore& auth, std::optional<QString> pickerProjectId)
{
    TaskArea& tasks = store.tasks();
    if (const std::optional<TaskItem> running = tasks.runningTask()) {
        co_await tasks.stopTimer(*running, auth);
        co_return;
    }
    if (const std::optional<TaskItem> first = focusTask(store, pickerProjectId, 1))
        co_await tasks.startTimer(*first, auth);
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
    if (const std::optional<TaskItem> end = focusTask(store, pickerProjectId, direction))
        co_await tasks.startTimer(*end, auth);
}

} // namespace TimerActions
