#include "app/HotkeyTimerAction.h"

#include "accounts/AuthStore.h"
#include "platform/hotkey/GlobalHotkey.h"
#include "store/AppStore.h"

#include <QPointer>

namespace HotkeyTimerAction {

QCoro::Task<void> toggleTimer(AppStore& store, AuthStore& auth)
{
    if (const std::optional<TaskItem> running = store.runningTask()) {
        co_await store.stopTimer(*running, auth);
        co_return;
    }
    const std::optional<QString> projectId = store.selectedProjectId();
    if (!projectId)
        co_return;
    for (const TaskItem& task : store.filteredSortedTasks(*projectId)) {
        if (task.status != TaskStatus::completed) {
            co_await store.startTimer(task, auth);
            co_return;
        }
    }
}

void install(GlobalHotkey& hotkey, AppStore& store, AuthStore& auth)
{
    hotkey.onFire = [store = QPointer<AppStore>(&store), auth = QPointer<AuthStore>(&auth)] {
        if (store && auth)
            toggleTimer(*store, *auth);
    };
    hotkey.registerHotkey();
}

} // namespace HotkeyTimerAction
