#include "records/Trip.h"

#include "records/Json.h"

Trip Trip::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    Trip trip;
    reader.read("id", trip.id);
    reader.read("user_id", trip.user_id);
    reader.read("project_id", trip.project_id);
    reader.read("task_id", trip.task_id);
    reader.read("client_id", trip.client_id);
    reader.read("started_at", trip.started_at);
    reader.read("ended_at", trip.ended_at);
    reader.read("start_lat", trip.start_lat);
    reader.read("start_lng", trip.start_lng);
    reader.read("start_label", trip.start_label);
    reader.read("end_lat", trip.end_lat);
    reader.read("end_lng", trip.end_lng);
    reader.read("end_label", trip.end_label);
    reader.read("distance_m", trip.distance_m);
    reader.read("route", trip.route);
    reader.read("mode", trip.mode);
    reader.read("source", trip.source);
    reader.read("kind", trip.kind);
    reader.read("billable", trip.billable);
    reader.read("purpose", trip.purpose);
    reader.read("created_at", trip.created_at);
    reader.read("updated_at", trip.updated_at);
    return trip;
}

QJsonObject Trip::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("user_id", user_id);
    writer.write("project_id", project_id);
    writer.write("task_id", task_id);
    writer.write("client_id", client_id);
    writer.write("started_at", started_at);
    writer.write("ended_at", ended_at);
    writer.write("start_lat", start_lat);
    writer.write("start_lng", start_lng);
    writer.write("start_label", start_label);
    writer.write("end_lat", end_lat);
    writer.write("end_lng", end_lng);
    writer.write("end_label", end_label);
    writer.write("distance_m", distance_m);
    writer.write("route", route);
    writer.write("mode", mode);
    writer.write("source", source);
    writer.write("kind", kind);
    writer.write("billable", billable);
    writer.write("purpose", purpose);
    writer.write("created_at", created_at);
    writer.write("updated_at", updated_at);
    return writer.object();
}

QJsonObject TripInsert::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("project_id", project_id);
    writer.write("task_id", task_id);
    writer.write("client_id", client_id);
    writer.write("started_at", started_at);
    writer.write("ended_at", ended_at);
    writer.write("start_lat", start_lat);
    writer.write("start_lng", start_lng);
    writer.write("start_label", start_label);
    writer.write("end_lat", end_lat);
    writer.write("end_lng", end_lng);
    writer.write("end_label", end_label);
    writer.write("distance_m", distance_m);
    writer.write("mode", mode);
    writer.write("source", source);
    writer.write("kind", kind);
    writer.write("billable", billable);
    writer.write("purpose", purpose);
    writer.write("route", route);
    return writer.object();
}

QJsonValue TripPatch::Value::toJson() const
{
    if (const auto* text = std::get_if<std::optional<QString>>(&m_value))
        return *text ? QJsonValue(**text) : QJsonValue(QJsonValue::Null);
    if (const auto* flag = std::get_if<bool>(&m_value))
        return *flag;
    return std::get<qint64>(m_value);
}

QJsonObject TripPatch::toJson() const
{
    QJsonObject object;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        object.insert(it.key(), it.value().toJson());
    return object;
}
