/*
 * Turns trips into CSV text and writes it to a path supplied by a chooser. run builds the whole
 * text before it asks for the path, and the chooser is passed in, so run itself does not depend on
 * a dialog.
 */
#include "trips/views/TripsExport.h"

#include "records/Clock.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TripTexts.h"
#include "trips/TripsCSV.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace TripsExport {

Chooser saveDialog(QWidget* parent)
{
    // Keeps the bare parent pointer, so the chooser must not be called once that widget is gone.
    return [parent](const QString& suggestedName) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QFileDialog::getSaveFileName(parent, tripText(u"tripsExport"_s, Loc::currentCode()),
                                            QDir(folder).filePath(suggestedName), u"CSV (*.csv)"_s);
    };
}

bool run(const QList<Trip>& trips, AppStore& store, const Chooser& choose)
{
    // One finished trip is enough to go on; the full list, unfinished trips included, is then
    // handed to build.
    if (std::none_of(trips.cbegin(), trips.cend(),
                     [](const Trip& trip) { return trip.ended_at.has_value(); }))
        return false;
    QHash<QString, QString> projects;
    for (const Project& project : store.account().projects()) {
        // The first entry of an id wins; insert alone would let a later one replace it.
        if (!projects.contains(project.id))
            projects.insert(project.id, project.name);
    }
    QHash<QString, QString> clients;
    for (const Client& client : store.account().allClients()) {
        if (!clients.contains(client.id))
            clients.insert(client.id, client.name);
    }
    const TripsCSV::Names names = TripsCSV::Names::localized(Loc::currentCode(), projects, clients);
    const QString text = TripsCSV::build(trips, names, QTimeZone::systemTimeZone());
    const QString path = choose(TripsCSV::fileName(Clock::now()));
    if (path.isEmpty())
        return true;
    QSaveFile file(path);
    // QSaveFile replaces the target at commit, so a failed open or write, which skips commit,
    // leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(TripsCSV::fileData(text)) < 0 || !file.commit())
        store.setLastError(u"Export failed: "_s + file.errorString());
    return true;
}

} // namespace TripsExport
