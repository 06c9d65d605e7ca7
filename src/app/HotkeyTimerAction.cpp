/*
 * Binds a global key to a coroutine that looks for a running task first and only then for one to
 * start. install() sets the callback before it registers the key.
 */
#include "app/HotkeyTimerAction.h"

#include "accounts/AuthStore.h"
#include "platform/hotkey/GlobalHotkey.h"
#include "store/AppStore.h"

#include <QPointer>

namespace HotkeyTimerAction {

QCoro::Task<void> toggleTimer(AppStore& store, AuthStore& auth)
{
    TaskArea& tasks = store.tasks();
    if (const std::optional<TaskItem> running = tasks.runningTask()) {
        co_await tasks.stopTimer(*running, auth);
        co_return;
    }
    const std::optional<QString> projectId = store.view().selectedProjectId();
    if (!projectId)
        co_return;
    for (const TaskItem& task : tasks.filteredSortedTasks(*projectId)) {
        if (task.status != TaskStatus::completed) {
            co_await tasks.startTimer(task, auth);
            co_return;
        }
    }
}

void install(GlobalHotkey& hotkey, AppStore& store, AuthStore& auth)
{
    // The callback holds QPointers because the key may fire after a store is gone; it then does
    // nothing.
    hotkey.onFire = [store = QPointer<AppStore>(&store), auth = QPointer<AuthStore>(&auth)] {
        if (store && auth)
            toggleTimer(*store, *auth);
    };
    hotkey.registerHotkey();
}

} // namespace HotkeyTimerAction
