#pragma once

#include "records/Project.h"

#include <QString>

#include <optional>

class AppStore;
class QWidget;

// The project header's two exports: each asks for a location in the
// desktop's save dialog, then writes the project's time from the store's
// current lists (see ProjectExport). Each gives the written file's path, or
// none when the user cancels or the file cannot be written; neither shows
// a message of its own.
namespace ExportService {

std::optional<QString> writeCSV(const Project& project, const AppStore& store, QWidget* parent = nullptr);
std::optional<QString> writeJSON(const Project& project, const AppStore& store, QWidget* parent = nullptr);

} // namespace ExportService
