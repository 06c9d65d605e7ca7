#pragma once

#include "records/Client.h"
#include "records/Trip.h"
#include "trips/Travel.h"
#include "trips/TripWork.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;

// Mileage and the ties between trips and work: the user's own rate per
// kilometre and default travel mode in the profile, the words of mileage
// lines on invoices, what a project's trips still add to an invoice, and the
// choices that tie a trip to a project or a task.
class TravelArea : public QObject
{
    Q_OBJECT

public:
    explicit TravelArea(AppStore& store);

    // Saves the given rate and mode into the profile's travel settings,
    // keeping every other key as the backend holds it now; true when the
    // backend took the change. Nothing is sent when neither is given.
    QCoro::Task<bool> setTravelSettings(std::optional<double> ratePerKm, std::optional<TripMode> defaultMode,
                                        AuthStore& auth);
    // The words of a mileage line in the language.
    static Travel::Labels travelLabels(const QString& lang);
    // What the project's finished, billable, not yet invoiced business trips
    // add to an invoice now; none while the trips or the billed trips are not
    // loaded (or failed) and for a project that is unknown or charges no travel.
    std::optional<double> travelToInvoice(const QString& projectId) const;

    // Every way to tie a trip to work, in the order the picker shows them.
    QList<TripWork::WorkOption> tripWorkOptions(const QString& lang) const;
    // The shown text of a trip's tie.
    QString tripWorkText(const std::optional<QString>& projectId, const std::optional<QString>& taskId,
                         const QString& lang) const;

private:
    AppStore& m_store;
};

// Helpers of trips entered by hand.
namespace ManualTrip {

// Milliseconds since 1970 in UTC as "yyyy-MM-ddTHH:mm:ss.SSSZ".
QString isoMillis(qint64 milliseconds);

// The client nearest to the point within `maxM` metres (equal counts), the
// first of equally near ones; none when no client with both coordinates is
// that near.
std::optional<Client> nearestClient(const QList<Client>& clients, const GeoPoint& point, double maxM);

} // namespace ManualTrip
