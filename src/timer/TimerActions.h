#pragma once

#include "records/TaskItem.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;

// The timer moves of the floating window, worked out from the store: which
// task play starts and where previous and next lead. They hand every write to
// the store's timer operations, whose failures reach the error banner.
namespace TimerActions {

// The project play and step work in: the remembered picker project, else the
// project selected in the main window.
std::optional<QString> focusProject(const AppStore& store, const std::optional<QString>& pickerProjectId);

// The open tasks (not completed) of the project as its list shows them.
QList<TaskItem> openTasks(const AppStore& store, const QString& projectId);

// Stops the running timer; with none running, starts the first open task of
// the project in focus. No project or no open task: nothing happens.
QCoro::Task<void> togglePlay(AppStore& store, AuthStore& auth, std::optional<QString> pickerProjectId);

// Moves the timer to the previous (-1) or next (+1) open task of the running
// task's project, stopping it first; with nothing running, or no neighbour,
// starts the last (previous) or first (next) open task of the project in focus.
QCoro::Task<void> stepTask(AppStore& store, AuthStore& auth, std::optional<QString> pickerProjectId,
                           int direction);

} // namespace TimerActions
