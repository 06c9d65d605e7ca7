#include "records/Billing.h"

#include "records/Json.h"

TravelBilling TravelBilling::fromJson(const Json::Value& json)
{
    TravelBilling travel;
    const JSONValue value = JSONValue::fromJson(json);
    if (const JSONValue::Object* members = value.object())
        travel.fields = *members;
    return travel;
}

QJsonObject TravelBilling::toJson() const
{
    return JSONValue(fields).toJson().toObject();
}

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
    const Json::ObjectReader reader(json, recordName);
    Billing billing;
    reader.read("model", billing.model);
    reader.read("unit_label", billing.unit_label);
    reader.read("unit_price", billing.unit_price);
    reader.read("unit_quantity", billing.unit_quantity);
    reader.read("amount", billing.amount);
    reader.read("day_rate", billing.day_rate);
    reader.read("day_hours", billing.day_hours);
    reader.read("min_charge", billing.min_charge);
    reader.read("surcharge", billing.surcharge);
    reader.read("surcharge_label", billing.surcharge_label);
    reader.read("materials", billing.materials);
    reader.read("discount", billing.discount);
    reader.read("discount_is_pct", billing.discount_is_pct);
    reader.read("vat_rate", billing.vat_rate);
    reader.read("travel", billing.travel);
    return billing;
}

QJsonObject Billing::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("model", model);
    writer.write("unit_label", unit_label);
    writer.write("unit_price", unit_price);
    writer.write("unit_quantity", unit_quantity);
    writer.write("amount", amount);
    writer.write("day_rate", day_rate);
    writer.write("day_hours", day_hours);
    writer.write("min_charge", min_charge);
    writer.write("surcharge", surcharge);
    writer.write("surcharge_label", surcharge_label);
    writer.write("materials", materials);
    writer.write("discount", discount);
    writer.write("discount_is_pct", discount_is_pct);
    writer.write("vat_rate", vat_rate);
    writer.write("travel", travel);
    return writer.object();
}
