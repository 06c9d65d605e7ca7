#include "projects/views/ExportService.h"

#include "projects/ProjectExport.h"

#include <QFileDialog>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace ExportService {

namespace {

// The chosen path, or none when the dialog was cancelled.
std::optional<QString> askForPath(QWidget* parent, const QString& title, const QString& suggested)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

std::optional<QString> written(const QString& path, const QByteArray& data)
{
    if (!ProjectExport::writeFile(path, data))
        return std::nullopt;
    return path;
}

} // namespace

std::optional<QString> writeCSV(const Project& project, const AppStore& store, QWidget* parent)
{
    const std::optional<QString> path = askForPath(
        parent, u"Export CSV"_s, ProjectExport::suggestedName(project.name, u"_time_entries.csv"_s));
    if (!path)
        return std::nullopt;
    return written(*path, ProjectExport::csvData(project, store, QTimeZone::systemTimeZone()));
}

std::optional<QString> writeJSON(const Project& project, const AppStore& store, QWidget* parent)
{
    const std::optional<QString> path =
        askForPath(parent, u"Export JSON"_s, ProjectExport::suggestedName(project.name, u".json"_s));
    if (!path)
        return std::nullopt;
    return written(*path, ProjectExport::jsonData(project, store));
}

} // namespace ExportService
