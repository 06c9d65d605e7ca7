#pragma once

#include "records/Trip.h"

#include <QList>
#include <QString>

#include <functional>

class AppStore;
class QWidget;

// The kilometre log of a list of trips as a CSV file.
namespace TripsExport {

// Asks where to save (given the suggested file name; an empty answer cancels).
using Chooser = std::function<QString(const QString& suggestedName)>;

// The save dialog of the desktop, titled and limited to CSV files.
Chooser saveDialog(QWidget* parent);

// False when the list holds no finished trip (nothing happens then), true
// otherwise, whether the user saved, cancelled or the write failed. The file
// is written whole or not at all; a failed write sets the store's error.
bool run(const QList<Trip>& trips, AppStore& store, const Chooser& choose);

} // namespace TripsExport
