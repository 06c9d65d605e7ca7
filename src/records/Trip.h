#pragma once

#include "records/Hashing.h"
#include "records/Json.h"
#include "records/RawEnum.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// The means of travel; a trip keeps it as text (Trip::mode) so that a value
// of another kind is read and written back unchanged.
enum class TripMode { car, bike, walk, transit, other };

template <>
struct RawValues<TripMode>
{
    static constexpr std::array table{
        std::pair{TripMode::car, "car"}, std::pair{TripMode::bike, "bike"}, std::pair{TripMode::walk, "walk"},
        std::pair{TripMode::transit, "transit"}, std::pair{TripMode::other, "other"}};
};

// A point on the Earth, in degrees.
struct GeoPoint
{
    double lat = 0;
    double lng = 0;

    bool operator==(const GeoPoint&) const = default;
    friend size_t qHash(const GeoPoint& p, size_t seed = 0)
    {
        return RecordHash::combine(seed, p.lat, p.lng);
    }
};

// One row of the table "trips". A trip without ended_at is still in
// progress. `kind` is "business" or "private"; `route` is an encoded
// polyline of precision 1e-5, absent when the column was not asked for.
struct Trip
{
    static constexpr const char* recordName = "Trip";

    QString id;
    QString user_id;
    std::optional<QString> project_id;
    std::optional<QString> task_id; // only together with project_id
    std::optional<QString> client_id;
    QString started_at;
    std::optional<QString> ended_at;
    std::optional<double> start_lat;
    std::optional<double> start_lng;
    std::optional<QString> start_label;
    std::optional<double> end_lat;
    std::optional<double> end_lng;
    std::optional<QString> end_label;
    qint64 distance_m = 0;
    std::optional<QString> route;
    QString mode;   // a TripMode text, or any other text as stored
    QString source; // "manual" for trips entered by hand here
    QString kind;
    bool billable = false;
    std::optional<QString> purpose;
    std::optional<QString> created_at;
    std::optional<QString> updated_at;

    static Trip fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const Trip&) const = default;
    friend size_t qHash(const Trip& t, size_t seed = 0)
    {
        seed = RecordHash::combine(seed, t.id, t.user_id, t.project_id, t.task_id, t.client_id, t.started_at,
                                   t.ended_at, t.start_lat, t.start_lng, t.start_label, t.end_lat);
        return RecordHash::combine(seed, t.end_lng, t.end_label, t.distance_m, t.route, t.mode, t.source,
                                   t.kind, t.billable, t.purpose, t.created_at, t.updated_at);
    }
};

// The body of a new "trips" row; the backend answers with the stored Trip.
struct TripInsert
{
    static constexpr const char* recordName = "TripInsert";

    std::optional<QString> project_id;
    std::optional<QString> task_id;
    std::optional<QString> client_id;
    QString started_at;
    std::optional<QString> ended_at;
    std::optional<double> start_lat;
    std::optional<double> start_lng;
    std::optional<QString> start_label;
    std::optional<double> end_lat;
    std::optional<double> end_lng;
    std::optional<QString> end_label;
    qint64 distance_m = 0;
    QString mode;
    QString source;
    QString kind;
    bool billable = false;
    std::optional<QString> purpose;
    std::optional<QString> route;

    QJsonObject toJson() const;

    bool operator==(const TripInsert&) const = default;
};

// A change of some columns of one trip: exactly the columns in `fields`
// are written, with their values; a text value without text clears its
// column (written as null).
struct TripPatch
{
    class Value
    {
    public:
        static Value text(std::optional<QString> text) { return Value(Variant(std::move(text))); }
        static Value boolean(bool flag) { return Value(Variant(flag)); }
        static Value integer(qint64 number) { return Value(Variant(number)); }

        using Variant = std::variant<std::optional<QString>, bool, qint64>;
        const Variant& value() const { return m_value; }
        QJsonValue toJson() const;

        bool operator==(const Value&) const = default;

    private:
        explicit Value(Variant value) : m_value(std::move(value)) {}
        Variant m_value;
    };

    QMap<QString, Value> fields; // column name to value

    QJsonObject toJson() const;

    bool operator==(const TripPatch&) const = default;
};
