#pragma once

class QMessageBox;
class QWidget;

// The "Account deleted" message after a deletion: shown 0.45 s after the
// call, as a sheet on the window whose action deleted the account, or, when
// that window has closed meanwhile, on the nearest shown window it was
// opened from; else on its own, blocking the application.
namespace AccountDeletedAlert {

inline constexpr int delayMs = 450;
inline constexpr const char* objectName = "accountDeletedAlert";

// Schedules the alert for the window of `asker` and returns at once.
void schedule(QWidget* asker);

// Builds and opens the alert now, over the window of `asker` (none: on its own).
QMessageBox* show(QWidget* asker);

} // namespace AccountDeletedAlert
