#pragma once

#include "records/Project.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;
class QWidget;

// The project header's two exports: each asks for a location in the
// desktop's save dialog, reads the project's whole history (every time entry
// of its tasks) from the backend, and writes the file (see ProjectExport).
// Each gives the written file's path, or none when the user cancels, the
// history cannot be read (the store's banner says why) or the file cannot be
// written; neither shows a message of its own.
namespace ExportService {

QCoro::Task<std::optional<QString>> writeCSV(Project project, AppStore& store, AuthStore& auth,
                                             QPointer<QWidget> parent = nullptr);
QCoro::Task<std::optional<QString>> writeJSON(Project project, AppStore& store, AuthStore& auth,
                                              QPointer<QWidget> parent = nullptr);

} // namespace ExportService
