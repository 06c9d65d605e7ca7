/*
 * Saves the user's mileage settings, works out what a project's trips would add to an invoice, and
 * prepares the choices and texts that tie trips to projects or tasks. Only setTravelSettings()
 * talks to the backend: it reads the stored settings, merges the change and writes the result,
 * then hands the returned profile to AppStore. The other methods compute from lists AppStore
 * already holds, so their answers are as fresh as those lists. The ManualTrip helpers at the end
 * keep no state.
 */
#include "store/TravelArea.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "records/IsoDate.h"
#include "records/Json.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/RowQueries.h"
#include "store/SameAccount.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "text/TextFill.h"
#include "text/TripTexts.h"
#include "trips/TravelSettings.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

using RowQueries::byId;
using RowQueries::equals;

namespace {

// The travel column of a profile row, read on its own.
struct StoredTravel
{
    static constexpr const char* recordName = "StoredTravel";

    // Stays without a value when the profile has no travel settings yet, which the merge accepts
    // as well.
    std::optional<JSONValue> travel;

    static StoredTravel fromJson(const QJsonValue& json)
    {
        const Json::ObjectReader reader(json, recordName);
        StoredTravel row;
        reader.read("travel", row.travel);
        return row;
    }
};

// The body of the settings write: the one key "travel".
struct TravelWrite
{
    QMap<QString, JSONValue> travel;

    QJsonObject toJson() const { return {{u"travel"_s, JSONValue(travel).toJson()}}; }
};

// Limited to the one column and row needed, so the read before each save stays small.
QueryItems storedTravelQuery(const QString& userId)
{
    return {{u"select"_s, u"travel"_s}, equals(u"id"_s, userId), {u"limit"_s, u"1"_s}};
}

// An unreadable creation time counts as the earliest possible moment, which puts such a task last
// in a newest-first list.
qint64 createdMoment(const TaskItem& task)
{
    const std::optional<QDateTime> moment = isoDate(task.created_at);
    return moment ? moment->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

TravelArea::TravelArea(AppStore& store) : m_store(store) {}

QCoro::Task<bool> TravelArea::setTravelSettings(std::optional<double> ratePerKm,
                                                std::optional<TripMode> defaultMode, AuthStore& auth)
{
    if (!ratePerKm && !defaultMode)
        co_return false;
    // Both guards are taken before the first suspension and tested after every co_await: meanwhile
    // this object or the AuthStore may be destroyed, or another account may have signed in. alive
    // is tested first, so account is not consulted once they are gone.
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !account || !user)
        co_return false;

    Supabase& backend = Supabase::shared();
    QString failure;
    try {
        // The write replaces the whole travel value, so the current one is fetched first and
        // merged; writing only the new rate would drop the other keys. If this read throws,
        // nothing is written.
        const QList<StoredTravel> rows = co_await backend.select<StoredTravel>(
            u"profiles"_s, user->token, storedTravelQuery(user->userId));
        if (!alive || !account)
            co_return false;
        const std::optional<JSONValue> stored = rows.isEmpty() ? std::nullopt : rows.first().travel;
        const TravelWrite write{TravelSettings::merged(stored, ratePerKm, defaultMode)};
        const QList<Profile> changed =
            co_await backend.update<Profile>(u"profiles"_s, user->token, byId(user->userId), write);
        if (!alive || !account)
            co_return false;
        if (!changed.isEmpty())
            m_store.setProfile(changed.first());
        co_return true;
    } catch (...) {
        // The text is built here, while the exception is still being handled, and reported below
        // only if the same account is still signed in.
        failure = StoreTexts::failure(StoreTexts::saveTravelSettingsFailed());
    }
    if (alive && account)
        m_store.setLastError(failure);
    co_return false;
}

Travel::Labels TravelArea::travelLabels(const QString& lang)
{
    Travel::Labels labels;
    labels.title = tripText(u"travelCosts"_s, lang);
    labels.km = u"km"_s;
    labels.trip = tripText(u"travelUnitTrip"_s, lang);
    // lang is captured by value because the function is called after travelLabels() has returned.
    // A single trip has its own sentence, which takes no count.
    labels.describe = [lang](int count, const QString& km) {
        if (count == 1)
            return TextFill::braces(tripText(u"travelDescribeOne"_s, lang), {{u"km"_s, km}});
        return TextFill::braces(tripText(u"travelDescribeMany"_s, lang),
                                {{u"n"_s, QString::number(count)}, {u"km"_s, km}});
    };
    return labels;
}

std::optional<double> TravelArea::travelToInvoice(const QString& projectId) const
{
    const TripArea& trips = m_store.trips();
    // A partly loaded state would give a wrong sum: without the billed trips, for instance, trips
    // already invoiced would be counted again.
    if (!trips.tripsReady() || !trips.billedTripsReady() || trips.tripsError() || trips.billedTripsError())
        return std::nullopt;
    const QList<Project>& projects = m_store.account().projects();
    const auto project =
        std::find_if(projects.cbegin(), projects.cend(), [&](const Project& p) { return p.id == projectId; });
    if (project == projects.cend())
        return std::nullopt;
    const Travel::Setting setting = Travel::of(project->billing);
    if (setting.mode == Travel::Mode::none)
        return std::nullopt;

    const QList<Trip> candidates = Travel::tripsToBill(trips.trips(), projectId, trips.billedTripIds());
    const std::optional<Profile>& profile = m_store.profile();
    // Without a profile, parse() gets no value and supplies the rate for that case.
    const double profileRate = TravelSettings::parse(profile ? profile->travel : std::nullopt).ratePerKm;
    Travel::Labels labels;
    labels.km = u"km"_s;
    // Only the amount of the line is used here, so its description can stay empty and no language
    // is needed.
    labels.describe = [](int, const QString&) { return QString(); };
    const std::optional<Travel::Line> line = Travel::line(candidates, setting, profileRate, labels);
    // 0.0 means the project charges travel but has nothing to bill now; no value means that the
    // sum is unknown or does not apply.
    return line ? line->amount : 0.0;
}

QList<TripWork::WorkOption> TravelArea::tripWorkOptions(const QString& lang) const
{
    QList<TaskItem> tasks;
    for (const QList<TaskItem>& list : m_store.tasks().tasksByProject())
        tasks.append(list);
    // The lists arrive grouped by project, so they are merged into one order, newest first. Equal
    // creation times fall back to the larger id, which keeps the order the same from call to call.
    std::stable_sort(tasks.begin(), tasks.end(), [](const TaskItem& a, const TaskItem& b) {
        const qint64 aMoment = createdMoment(a);
        const qint64 bMoment = createdMoment(b);
        return aMoment != bMoment ? aMoment > bMoment : a.id > b.id;
    });

    QList<TripWork::ProjectRef> projects;
    for (const Project& project : m_store.account().projects())
        projects.append({project.id, project.name});
    QList<TripWork::TaskRef> taskRefs;
    for (const TaskItem& task : tasks)
        taskRefs.append({task.id, task.title, task.project_id});
    return TripWork::options(projects, taskRefs, tripText(u"tripNoProject"_s, lang),
                             tripText(u"tripWholeProject"_s, lang));
}

QString TravelArea::tripWorkText(const std::optional<QString>& projectId,
                                 const std::optional<QString>& taskId, const QString& lang) const
{
    // An id that is not in the loaded lists leaves its name unset, just as a missing id does.
    std::optional<QString> projectName;
    if (projectId) {
        for (const Project& project : m_store.account().projects()) {
            if (project.id == *projectId) {
                projectName = project.name;
                break;
            }
        }
    }
    std::optional<QString> taskTitle;
    if (taskId) {
        for (const QList<TaskItem>& list : m_store.tasks().tasksByProject()) {
            const auto found =
                std::find_if(list.cbegin(), list.cend(), [&](const TaskItem& t) { return t.id == *taskId; });
            if (found != list.cend()) {
                taskTitle = found->title;
                break;
            }
        }
    }
    return TripWork::text(projectName, taskTitle, tripText(u"tripNoProject"_s, lang));
}

namespace ManualTrip {

QString isoMillis(qint64 milliseconds)
{
    qint64 seconds = milliseconds / 1000;
    qint64 remainder = milliseconds % 1000;
    // Division rounds toward zero, so times before 1970 need a borrow: -1 gives second 0 and
    // remainder -1, which becomes second -1 and 999, or "1969-12-31T23:59:59.999Z".
    if (remainder < 0) {
        seconds -= 1;
        remainder += 1000;
    }
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    return moment.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s) + u'.' +
           QString::number(remainder).rightJustified(3, u'0') + u'Z';
}

// Measures great-circle distance with the haversine formula on a sphere, in metres. One degree of
// latitude comes to about 111195 m.
std::optional<Client> nearestClient(const QList<Client>& clients, const GeoPoint& point, double maxM)
{
    constexpr double pi = 3.141592653589793;
    constexpr double diameter = 12742017.6;
    auto radians = [](double degrees) { return degrees * pi / 180; };
    std::optional<Client> chosen;
    double chosenDistance = 0;
    for (const Client& client : clients) {
        if (!client.lat || !client.lng)
            continue;
        const double phi1 = radians(point.lat);
        const double phi2 = radians(*client.lat);
        const double dPhi = phi2 - phi1;
        const double dLambda = radians(*client.lng - point.lng);
        const double a = std::pow(std::sin(dPhi / 2), 2) +
                         std::cos(phi1) * std::cos(phi2) * std::pow(std::sin(dLambda / 2), 2);
        // Rounding can push the root slightly above 1 for points on opposite sides of the globe,
        // where asin would give NaN.
        const double distance = diameter * std::asin(std::min(std::sqrt(a), 1.0));
        if (distance > maxM)
            continue;
        // The strict comparison keeps the earlier client when two are equally near.
        if (!chosen || distance < chosenDistance) {
            chosen = client;
            chosenDistance = distance;
        }
    }
    return chosen;
}

} // namespace ManualTrip

#include "moc_TravelArea.cpp"
