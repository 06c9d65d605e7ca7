#include "store/TripArea.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "records/Clock.h"
#include "records/IsoDate.h"
#include "records/Json.h"
#include "store/AppStore.h"
#include "store/PagedRead.h"
#include "store/RowQueries.h"
#include "store/RowVersions.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"

#include <limits>

using namespace Qt::StringLiterals;

using RowQueries::equals;

namespace {

const QString tripsTable = u"trips"_s;
const QString tripLinksTable = u"invoice_trips"_s;

// Every trip column but the route, which only single-row reads carry.
const QString tripListColumns =
    u"id,user_id,project_id,task_id,client_id,started_at,ended_at,start_lat,start_lng,"
    u"start_label,end_lat,end_lng,end_label,distance_m,mode,source,kind,billable,"
    u"purpose,created_at,updated_at"_s;

// The store's trips are the user's own: the row rules also let a team member
// read the trips on the team's projects, so every read and write names the user.
QueryItems wholeTripQuery(const QString& id, const QString& userId)
{
    return {{u"select"_s, u"*"_s}, equals(u"id"_s, id), equals(u"user_id"_s, userId), {u"limit"_s, u"1"_s}};
}

QueryItems ownTripQuery(const QString& id, const QString& userId)
{
    return {equals(u"id"_s, id), equals(u"user_id"_s, userId)};
}

QueryItems tripLinkQuery(const QString& tripId)
{
    return {{u"select"_s, u"trip_id"_s}, equals(u"trip_id"_s, tripId)};
}

QueryItems tripListQuery(const QString& userId)
{
    return {{u"select"_s, tripListColumns},
            equals(u"user_id"_s, userId),
            {u"order"_s, u"started_at.desc,id.desc"_s}};
}

QueryItems tripLinksQuery()
{
    return {{u"select"_s, u"trip_id"_s}, {u"order"_s, u"id.asc"_s}};
}

// A moment in milliseconds; text that cannot be read is the distant past.
qint64 momentOf(const std::optional<QString>& text)
{
    const std::optional<QDateTime> moment = isoDate(text);
    return moment ? moment->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// The list is newest start first, then larger id first: whether a trip with
// key (aStart, aId) belongs behind one with key (bStart, bId).
bool sortsBehind(qint64 aStart, const QString& aId, qint64 bStart, const QString& bId)
{
    return aStart < bStart || (aStart == bStart && aId < bId);
}

// Puts the trip into the list at its place by start and id.
void insertTripInOrder(QList<Trip>& list, const Trip& trip)
{
    const qint64 start = momentOf(trip.started_at);
    const auto place = std::find_if(list.begin(), list.end(), [&](const Trip& held) {
        return sortsBehind(momentOf(held.started_at), held.id, start, trip.id);
    });
    list.insert(place, trip);
}

// The row that links an invoice to a trip.
struct TripLink
{
    static constexpr const char* recordName = "TripLink";

    QString trip_id;

    static TripLink fromJson(const QJsonValue& json)
    {
        const Json::ObjectReader reader(json, recordName);
        TripLink link;
        reader.read("trip_id", link.trip_id);
        return link;
    }
};

} // namespace

TripArea::TripArea(AppStore& store) : m_store(store) {}

void TripArea::clearLocally()
{
    m_trips = {};
    m_tripsReady = false;
    m_tripsError = std::nullopt;
    m_billedTripIds = {};
    m_billedTripsReady = false;
    m_billedTripsError = std::nullopt;
    m_tripRoutes = {};
}

void TripArea::upsertTripLocally(const Trip& trip)
{
    if (m_door.isDeleted(trip.id))
        return;
    const QList<Trip>& held = trips();
    const auto same =
        std::find_if(held.cbegin(), held.cend(), [&](const Trip& t) { return t.id == trip.id; });
    if (same != held.cend() && RowVersions::isOlder(trip, *same))
        return;
    const qsizetype index = same == held.cend() ? -1 : same - held.cbegin();
    m_door.noteWritten(trip.id);
    m_tripRoutes.modify([&](QHash<QString, QString>& routes) {
        if (trip.route)
            routes.insert(trip.id, *trip.route);
        else
            routes.remove(trip.id);
    });
    // In place, without a copy of the list: a change of one trip costs no more than that trip.
    m_trips.modify([&](QList<Trip>& list) {
        if (index >= 0) {
            if (list.at(index).started_at == trip.started_at) {
                list.replace(index, trip);
                return;
            }
            list.removeAt(index);
        }
        insertTripInOrder(list, trip);
    });
}

void TripArea::removeTripLocally(const QString& tripId)
{
    m_door.noteDeleted(tripId);
    m_trips.modify([&](QList<Trip>& list) { list.removeIf([&](const Trip& t) { return t.id == tripId; }); });
    m_tripRoutes.modify([&](QHash<QString, QString>& routes) { routes.remove(tripId); });
    m_billedTripIds.modify([&](QSet<QString>& ids) { ids.remove(tripId); });
}

QCoro::Task<void> TripArea::loadTrips(AuthStore& auth)
{
    const RowDoor::Pass pass = m_door.open();
    const auto read = [pageSize = m_store.pageSize()](QString token, QString userId) {
        return PagedRead::selectAll<Trip>(tripsTable, token, tripListQuery(userId), pageSize);
    };
    const auto keep = [this](const QString& failure) { m_tripsError = failure; };
    std::optional<QList<Trip>> rows =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::loadTripsFailed(), read, keep);
    if (!rows)
        co_return;
    for (const Trip& trip : RowVersions::layHeldOver(*rows, trips(), m_door.changesSince(pass)))
        insertTripInOrder(*rows, trip);
    m_trips = std::move(*rows);
    m_tripsReady = true;
    m_tripsError = std::nullopt;
}

QCoro::Task<void> TripArea::reloadBilledTrips(AuthStore& auth)
{
    const auto read = [pageSize = m_store.pageSize()](QString token) {
        return PagedRead::selectAll<TripLink>(tripLinksTable, token, tripLinksQuery(), pageSize);
    };
    const auto keep = [this](const QString& failure) { m_billedTripsError = failure; };
    const std::optional<QList<TripLink>> links =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::loadBilledTripsFailed(), read, keep);
    if (!links)
        co_return;
    QSet<QString> ids;
    for (const TripLink& link : *links)
        ids.insert(link.trip_id);
    m_billedTripIds = std::move(ids);
    m_billedTripsReady = true;
    m_billedTripsError = std::nullopt;
}

std::optional<Trip> TripArea::tripInProgress() const
{
    const qint64 cutoff = Clock::now().toMSecsSinceEpoch() - qint64(tripActivityWindowSeconds) * 1000;
    const Trip* latest = nullptr;
    for (const Trip& trip : trips()) {
        if (trip.ended_at)
            continue;
        const qint64 activity = momentOf(trip.updated_at ? trip.updated_at : std::optional(trip.started_at));
        if (activity <= cutoff)
            continue;
        if (!latest || momentOf(trip.started_at) > momentOf(latest->started_at))
            latest = &trip;
    }
    return latest ? std::optional(*latest) : std::nullopt;
}

QCoro::Task<std::optional<Trip>> TripArea::fetchTrip(QString tripId, AuthStore& auth)
{
    const RowDoor::Pass pass = m_door.open();
    const auto read = [tripId](QString token, QString userId) {
        return Supabase::shared().select<Trip>(tripsTable, token, wholeTripQuery(tripId, userId));
    };
    const std::optional<QList<Trip>> rows =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::loadTripFailed(), read);
    if (!rows)
        co_return std::nullopt;
    if (rows->isEmpty()) {
        removeTripLocally(tripId);
        co_return std::nullopt;
    }
    const Trip row = rows->first();
    upsertTripLocally(row);
    co_return row;
}

QCoro::Task<std::optional<QList<Trip>>> TripArea::createTrips(QList<TripInsert> inserts, AuthStore& auth)
{
    if (inserts.isEmpty())
        co_return std::nullopt;
    const RowDoor::Pass pass = m_door.open();
    // One request for the whole set, which the backend stores whole or not
    // at all: a return trip keeps its way back, and saving again after a
    // failure never makes a second copy. The rows come back in the given order.
    const auto send = [inserts](QString token) {
        return Supabase::shared().insert<Trip>(tripsTable, token, inserts);
    };
    const std::optional<QList<Trip>> rows =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::saveTripFailed(), send);
    if (!rows || rows->isEmpty())
        co_return std::nullopt;
    for (const Trip& row : *rows)
        upsertTripLocally(row);
    co_return rows;
}

QCoro::Task<std::optional<Trip>> TripArea::updateTrip(QString tripId, TripPatch patch, AuthStore& auth)
{
    if (patch.fields.isEmpty())
        co_return std::nullopt;
    const RowDoor::Pass pass = m_door.open();
    const auto send = [tripId, patch](QString token, QString userId) {
        return Supabase::shared().update<Trip>(tripsTable, token, ownTripQuery(tripId, userId), patch);
    };
    const std::optional<QList<Trip>> rows =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::saveTripFailed(), send);
    if (!rows)
        co_return std::nullopt;
    // No row changed: the trip is gone, or it is not the user's to change.
    if (rows->isEmpty()) {
        m_store.setLastError(StoreTexts::tripNotChanged());
        co_return std::nullopt;
    }
    const Trip row = rows->first();
    upsertTripLocally(row);
    co_return row;
}

QCoro::Task<bool> TripArea::deleteTrip(QString tripId, AuthStore& auth)
{
    const bool deleted = co_await StoreOperation::deleteRow(
        this, &m_store, auth, StoreTexts::deleteTripFailed(), tripsTable, tripId);
    if (!deleted)
        co_return false;
    removeTripLocally(tripId);
    co_return true;
}

QCoro::Task<void> TripArea::refreshTripBilled(QString tripId, AuthStore& auth)
{
    const StoreOperation::Guard guard(this, &m_store, auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!guard || !token)
        co_return;
    try {
        const QList<TripLink> links =
            co_await Supabase::shared().select<TripLink>(tripLinksTable, *token, tripLinkQuery(tripId));
        if (!guard)
            co_return;
        m_billedTripIds.modify([&](QSet<QString>& ids) {
            if (links.isEmpty())
                ids.remove(tripId);
            else
                ids.insert(tripId);
        });
    } catch (...) {
        // A failed re-check leaves the set as it was, without a message.
    }
}

#include "moc_TripArea.cpp"
