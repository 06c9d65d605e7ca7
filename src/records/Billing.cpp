/*
 * Reads and writes billing settings as JSON and tells whether any extra charge applies. Billing
 * goes through a table of keys and members, while its travel part bypasses such a table and keeps
 * whatever members the object has.
 */
#include "records/Billing.h"

#include "records/JsonFields.h"

#include <tuple>

namespace {

constexpr auto billingFields = std::tuple(
    Json::field("model", &Billing::model), Json::field("unit_label", &Billing::unit_label),
    Json::field("unit_price", &Billing::unit_price), Json::field("unit_quantity", &Billing::unit_quantity),
    Json::field("amount", &Billing::amount), Json::field("day_rate", &Billing::day_rate),
    Json::field("day_hours", &Billing::day_hours), Json::field("min_charge", &Billing::min_charge),
    Json::field("surcharge", &Billing::surcharge), Json::field("surcharge_label", &Billing::surcharge_label),
    Json::field("materials", &Billing::materials), Json::field("discount", &Billing::discount),
    Json::field("discount_is_pct", &Billing::discount_is_pct), Json::field("vat_rate", &Billing::vat_rate),
    Json::field("travel", &Billing::travel));

} // namespace

TravelBilling TravelBilling::fromJson(const Json::Value& json)
{
    TravelBilling travel;
    // Kept in a local variable because `members` points into it until the map has been copied.
    const JSONValue value = JSONValue::fromJson(json);
    if (const JSONValue::Object* members = value.object())
        travel.fields = *members;
    return travel;
}

QJsonObject TravelBilling::toJson() const
{
    return JSONValue(fields).toJson().toObject();
}

// Travel is not looked at. An unset or zero extra is passed over, and a negative one counts: a
// discount of 0 with a VAT rate of 0.21 gives true, at the VAT rate.
bool Billing::hasExtras() const
{
    for (const std::optional<double>& extra : {surcharge, materials, discount, min_charge, vat_rate}) {
        if (extra && *extra != 0)
            return true;
    }
    return false;
}

Billing Billing::fromJson(const Json::Value& json)
{
    return Json::readFields<Billing>(json, billingFields);
}

QJsonObject Billing::toJson() const
{
    return Json::writeFields(*this, recordName, billingFields);
}
