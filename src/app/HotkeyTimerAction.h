#pragma once

#include <QCoro/QCoroTask>

class AppStore;
class AuthStore;
class GlobalHotkey;

// What Ctrl+Alt+Space does: stop the running timer, or else start the first
// task that is not completed in the selected project's list as the board
// shows it. It shows nothing and brings no window forward; failures reach
// the user through the store's error text.
namespace HotkeyTimerAction {

QCoro::Task<void> toggleTimer(AppStore& store, AuthStore& auth);

// Makes the key run toggleTimer() on `store` and `auth` and registers it.
// The main window calls this once its data has loaded and live sync runs.
void install(GlobalHotkey& hotkey, AppStore& store, AuthStore& auth);

} // namespace HotkeyTimerAction
