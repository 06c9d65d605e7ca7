/*
 * Maps trips, the bodies of new trips and changes to trips to JSON, and reads trips back. Trips
 * and new bodies share one column list; a change writes just the columns it holds.
 */
#include "records/Trip.h"

#include "records/JsonFields.h"

#include <tuple>

namespace {

// The columns a trip shares with the body of a new one.
template <typename Record>
constexpr auto tripDetailFields()
{
    // Instantiated for Trip and for TripInsert, so a column added here needs a member of that name
    // in both or the build fails.
    return std::tuple(
        Json::field("project_id", &Record::project_id), Json::field("task_id", &Record::task_id),
        Json::field("client_id", &Record::client_id), Json::field("started_at", &Record::started_at),
        Json::field("ended_at", &Record::ended_at), Json::field("start_lat", &Record::start_lat),
        Json::field("start_lng", &Record::start_lng), Json::field("start_label", &Record::start_label),
        Json::field("end_lat", &Record::end_lat), Json::field("end_lng", &Record::end_lng),
        Json::field("end_label", &Record::end_label), Json::field("distance_m", &Record::distance_m),
        Json::field("route", &Record::route), Json::field("mode", &Record::mode),
        Json::field("source", &Record::source), Json::field("kind", &Record::kind),
        Json::field("billable", &Record::billable), Json::field("purpose", &Record::purpose));
}

constexpr auto tripFields = std::tuple_cat(
    std::tuple(Json::field("id", &Trip::id), Json::field("user_id", &Trip::user_id)),
    tripDetailFields<Trip>(),
    std::tuple(Json::field("created_at", &Trip::created_at), Json::field("updated_at", &Trip::updated_at)));

} // namespace

Trip Trip::fromJson(const Json::Value& json)
{
    return Json::readFields<Trip>(json, tripFields);
}

QJsonObject Trip::toJson() const
{
    return Json::writeFields(*this, recordName, tripFields);
}

// Leaves out id, user_id and the two timestamps, which TripInsert does not have.
QJsonObject TripInsert::toJson() const
{
    return Json::writeFields(*this, recordName, tripDetailFields<TripInsert>());
}

QJsonValue TripPatch::Value::toJson() const
{
    // A text value without text becomes JSON null, which clears the column.
    if (const auto* text = std::get_if<std::optional<QString>>(&m_value))
        return *text ? QJsonValue(**text) : QJsonValue(QJsonValue::Null);
    if (const auto* flag = std::get_if<bool>(&m_value))
        return *flag;
    // The two tests above leave qint64 as the one alternative, so this get finds its type.
    return std::get<qint64>(m_value);
}

QJsonObject TripPatch::toJson() const
{
    QJsonObject object;
    // An empty `fields` gives an empty object.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        object.insert(it.key(), it.value().toJson());
    return object;
}
