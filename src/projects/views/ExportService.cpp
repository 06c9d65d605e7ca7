/*
 * Both exports run the same steps: ask for a path, await the project's history, turn it into bytes
 * and write them. They are coroutines that take the project by value, so their copy stays valid
 * while the history loads. A step that gives nothing ends the run without a path, and no file is
 * touched before the history has arrived.
 */
#include "projects/views/ExportService.h"

#include "projects/ProjectExport.h"
#include "store/Alive.h"
#include "store/AppStore.h"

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

QCoro::Task<std::optional<QString>> writeCSV(Project project, AppStore& store, AuthStore& auth,
                                             QPointer<QWidget> parent)
{
    // Asking first means that a cancelled dialog costs no read from the backend.
    const std::optional<QString> path = askForPath(
        parent, u"Export CSV"_s, ProjectExport::suggestedName(project.name, u"_time_entries.csv"_s));
    if (!path)
        co_return std::nullopt;
    // Made before the await, because the store may go away while the coroutine is suspended.
    // csvData() still needs the store afterwards, so this is tested first on resuming.
    const Alive alive(&store);
    const std::optional<ProjectExport::History> history =
        co_await ProjectExport::history(project, store, auth);
    if (!alive || !history)
        co_return std::nullopt;
    co_return written(*path, ProjectExport::csvData(project, *history, store, QTimeZone::systemTimeZone()));
}

QCoro::Task<std::optional<QString>> writeJSON(Project project, AppStore& store, AuthStore& auth,
                                              QPointer<QWidget> parent)
{
    const std::optional<QString> path =
        askForPath(parent, u"Export JSON"_s, ProjectExport::suggestedName(project.name, u".json"_s));
    if (!path)
        co_return std::nullopt;
    const std::optional<ProjectExport::History> history =
        co_await ProjectExport::history(project, store, auth);
    if (!history)
        co_return std::nullopt;
    // Needs only the project copy and the history, not the store, once the await is over.
    co_return written(*path, ProjectExport::jsonData(project, history->tasks, history->entriesByTask));
}

} // namespace ExportService
