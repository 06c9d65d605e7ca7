/*
 * Derives the price columns of a new project or task and computes what a billing charges for
 * tracked seconds. The charge is built in a set order: the base for the billing model, the
 * minimum, the additions, the discount and last the floor at 0. Its results depend on the
 * arguments alone.
 */
#include "store/PriceRules.h"

#include <cmath>

namespace {

bool positiveFinite(const std::optional<double>& value)
{
    return value && std::isfinite(*value) && *value > 0;
}

double orZero(const std::optional<double>& value)
{
    return value ? *value : 0;
}

Billing fixedBilling(double price)
{
    Billing billing;
    billing.model = BillingModel::fixed;
    billing.amount = price;
    return billing;
}

double base(const Billing& billing, double hours, double legacyRate)
{
    switch (billing.model) {
    case BillingModel::hourly: {
        const std::optional<double>& rate = billing.unit_price;
        if (rate && *rate != 0 && !std::isnan(*rate))
            return hours * *rate;
        return hours * (std::isnan(legacyRate) ? 0 : legacyRate);
    }
    case BillingModel::fixed:
        return orZero(billing.amount);
    case BillingModel::perUnit:
        return orZero(billing.unit_price) * orZero(billing.unit_quantity);
    case BillingModel::daily: {
        // Tracking 14400 seconds is 4 hours, so with the default of 8 it counts as half a day, and
        // a day rate of 400 gives 200.
        const double dayHours = billing.day_hours ? *billing.day_hours : 8;
        const double days = dayHours > 0 ? hours / dayHours : 0;
        return days * orZero(billing.day_rate);
    }
    }
    return 0;
}

} // namespace

namespace PriceRules {

PriceColumns projectPriceColumns(std::optional<double> rate, std::optional<double> fixed)
{
    if (positiveFinite(fixed))
        return {fixedBilling(*fixed), std::nullopt, *fixed};
    return {std::nullopt, positiveFinite(rate) ? rate : std::nullopt, std::nullopt};
}

PriceColumns taskPriceColumns(std::optional<double> rate, std::optional<double> fixed)
{
    if (positiveFinite(fixed))
        return {fixedBilling(*fixed), std::nullopt, *fixed};
    if (!positiveFinite(rate))
        return {};
    Billing hourly;
    hourly.model = BillingModel::hourly;
    hourly.unit_price = *rate;
    return {hourly, *rate, std::nullopt};
}

double amount(const Billing& billing, qint64 seconds, double legacyRate)
{
    double total = base(billing, double(seconds) / 3600.0, legacyRate);
    const std::optional<double>& minimum = billing.min_charge;
    // The negated comparison lets a NaN total become the minimum too. Additions and discount come
    // later: base 30, minimum 50, surcharge 10 and 10 percent off give 60, then 54.
    if (minimum && *minimum > 0 && !(total > *minimum))
        total = *minimum;
    total += orZero(billing.surcharge) + orZero(billing.materials);
    if (billing.discount) {
        if (billing.discount_is_pct == true)
            total -= total * *billing.discount / 100;
        else
            total -= *billing.discount;
    }
    // A discount larger than the total ends at 0, and NaN needs its own test because it compares
    // false with everything.
    if (std::isnan(total) || total < 0)
        return 0;
    return total;
}

} // namespace PriceRules
