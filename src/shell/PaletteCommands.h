#pragma once

#include "shell/PaletteAction.h"

#include <functional>

class AppStore;
class AuthStore;

namespace PaletteCommands {

// What opens the main window's sheets; a sheet without an opener has no command.
struct SheetOpeners
{
    std::function<void()> calendar;
    std::function<void()> standup;
    std::function<void()> weeklyRecap;
    std::function<void()> invoice;
    std::function<void()> settings;
    std::function<void()> diagnostics;
    std::function<void()> teams;
};

// The commands the main window offers today, in the palette's order: "Stop
// running timer" while a timer runs, the sheets that have an opener
// ("standup", "recap", "invoice", "calendar", "teams", "settings", "diag"), "Show floating widget" when the
// window can show it (`showFloatingWidget` set), and "Sign out". The timer commands go through
// the store and sign-out through the session; both are started, not awaited,
// and report their own failures.
QList<PaletteCommand> mainWindowCommands(AppStore& store, AuthStore& auth,
                                         std::function<void()> showFloatingWidget,
                                         const SheetOpeners& sheets = {});

// Carries out a chosen row: a project or task is shown through the store's
// view state, a task's timer started through the store (nothing when the
// task is no longer loaded), a command run unless it is disabled.
void perform(const PaletteAction& action, AppStore& store, AuthStore& auth);

} // namespace PaletteCommands
