#pragma once

#include "records/Hashing.h"
#include "records/JSONValue.h"
#include "records/Json.h"
#include "records/RawEnum.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

// How work is charged.
enum class BillingModel { hourly, fixed, perUnit, daily };

template <>
struct RawValues<BillingModel>
{
    static constexpr std::array table{
        std::pair{BillingModel::hourly, "hourly"}, std::pair{BillingModel::fixed, "fixed"},
        std::pair{BillingModel::perUnit, "per_unit"}, std::pair{BillingModel::daily, "daily"}};
};

// A project's travel charging: the free JSON object of the "travel" member,
// kept whole. Other code reads "mode" ("none", "per_km", "per_trip"), "rate"
// and "label"; this record gives no member a meaning. Reading never fails:
// anything but an object gives no members.
struct TravelBilling
{
    static constexpr const char* recordName = "TravelBilling";

    QMap<QString, JSONValue> fields;

    static TravelBilling fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const TravelBilling&) const = default;
    friend size_t qHash(const TravelBilling& travel, size_t seed = 0)
    {
        return RecordHash::combine(seed, travel.fields);
    }
};

// How a project or a task is charged: the JSON column "billing".
struct Billing
{
    static constexpr const char* recordName = "Billing";

    BillingModel model = BillingModel::hourly;
    std::optional<QString> unit_label;
    std::optional<double> unit_price; // also the hourly rate
    std::optional<double> unit_quantity;
    std::optional<double> amount; // the fixed price
    std::optional<double> day_rate;
    std::optional<double> day_hours;
    std::optional<double> min_charge;
    std::optional<double> surcharge;
    std::optional<QString> surcharge_label;
    std::optional<double> materials;
    std::optional<double> discount;
    std::optional<bool> discount_is_pct; // true: discount is a percentage (10 means 10 %)
    std::optional<double> vat_rate;      // a fraction: 0.21 for 21 %
    std::optional<TravelBilling> travel;

    // True when a surcharge, materials, discount, minimum charge or VAT rate is set and not zero.
    bool hasExtras() const;

    static Billing fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const Billing&) const = default;
    friend size_t qHash(const Billing& b, size_t seed = 0)
    {
        return RecordHash::combine(seed, b.model, b.unit_label, b.unit_price, b.unit_quantity, b.amount,
                                   b.day_rate, b.day_hours, b.min_charge, b.surcharge, b.surcharge_label,
                                   b.materials, b.discount, b.discount_is_pct, b.vat_rate, b.travel);
    }
};
