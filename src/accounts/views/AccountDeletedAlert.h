#pragma once

class QMessageBox;

// The "Account deleted" message after a deletion: shown 0.45 s after the
// call, as a sheet on the main window when there is one, else on the first
// visible window, else on its own, blocking the application.
namespace AccountDeletedAlert {

inline constexpr int delayMs = 450;
inline constexpr const char* objectName = "accountDeletedAlert";

// Schedules the alert and returns at once.
void schedule();

// Builds and opens the alert now.
QMessageBox* show();

} // namespace AccountDeletedAlert
