#pragma once

#include "records/Trip.h"
#include "store/Published.h"
#include "store/RowDoor.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;

// The trips of the central store: the user's trips newest start first, the
// routes known of them, and which trips are already on an invoice, each set
// with its own ready flag and error text. Each value emits its
// `<value>Changed()` signal after every assignment, also of an equal value;
// only this area assigns them.
class TripArea : public QObject
{
    Q_OBJECT

public:
    explicit TripArea(AppStore& store);

    // The user's trips, newest start first, then larger id first.
    const QList<Trip>& trips() const { return m_trips(); }
    // True once a trip load has succeeded.
    bool tripsReady() const { return m_tripsReady(); }
    // The text of the last failed trip load.
    const std::optional<QString>& tripsError() const { return m_tripsError(); }
    // Trips already linked to an invoice.
    const QSet<QString>& billedTripIds() const { return m_billedTripIds(); }
    bool billedTripsReady() const { return m_billedTripsReady(); }
    const std::optional<QString>& billedTripsError() const { return m_billedTripsError(); }
    // The encoded route of each trip whose route is known (lists are loaded without routes).
    const QHash<QString, QString>& tripRoutes() const { return m_tripRoutes(); }

    // Inserts or replaces a trip, keeping `trips` in order, and caches or drops
    // its route; nothing when a newer version of it is held, or when it was
    // deleted while requests sent before the deletion are out.
    void upsertTripLocally(const Trip& trip);
    // The trip was deleted: drops it from `trips`, `tripRoutes` and
    // `billedTripIds`, and keeps it out of what requests sent before now
    // still bring.
    void removeTripLocally(const QString& tripId);
    // Every value back to its start, as when nobody is signed in.
    void clearLocally();
    // The open trip that changed in the last 30 minutes and started last.
    std::optional<Trip> tripInProgress() const;
    static constexpr int tripActivityWindowSeconds = 1800;

    // Every trip of the user without its route (not the teammates' trips the
    // backend also lets them read); failures go to `tripsError`. Trips
    // written or deleted since the read was sent stay as held.
    QCoro::Task<void> loadTrips(AuthStore& auth);
    // The ids of the trips linked to an invoice; failures go to `billedTripsError`.
    QCoro::Task<void> reloadBilledTrips(AuthStore& auth);
    // Re-checks whether one trip is linked to an invoice; failures change nothing.
    QCoro::Task<void> refreshTripBilled(QString tripId, AuthStore& auth);
    // The whole row of one of the user's trips, route included; none when it is gone.
    QCoro::Task<std::optional<Trip>> fetchTrip(QString tripId, AuthStore& auth);
    // Inserts the rows in one request, all of them or none; the trips
    // created, in the given order, or none when the backend refused them.
    QCoro::Task<std::optional<QList<Trip>>> createTrips(QList<TripInsert> inserts, AuthStore& auth);
    // The changed trip, or none: an empty patch sends nothing, and an update
    // that changes no row (a trip deleted meanwhile or someone else's) is
    // refused with a message.
    QCoro::Task<std::optional<Trip>> updateTrip(QString tripId, TripPatch patch, AuthStore& auth);
    QCoro::Task<bool> deleteTrip(QString tripId, AuthStore& auth);

signals:
    void tripsChanged();
    void tripsReadyChanged();
    void tripsErrorChanged();
    void billedTripIdsChanged();
    void billedTripsReadyChanged();
    void billedTripsErrorChanged();
    void tripRoutesChanged();

private:
    friend class StoreSeed;

    template <typename T>
    using Value = Published<TripArea, T>;

    AppStore& m_store;
    Value<QList<Trip>> m_trips{this, &TripArea::tripsChanged};
    Value<bool> m_tripsReady{this, &TripArea::tripsReadyChanged, false};
    Value<std::optional<QString>> m_tripsError{this, &TripArea::tripsErrorChanged};
    Value<QSet<QString>> m_billedTripIds{this, &TripArea::billedTripIdsChanged};
    Value<bool> m_billedTripsReady{this, &TripArea::billedTripsReadyChanged, false};
    Value<std::optional<QString>> m_billedTripsError{this, &TripArea::billedTripsErrorChanged};
    Value<QHash<QString, QString>> m_tripRoutes{this, &TripArea::tripRoutesChanged};
    RowDoor m_door;
};
