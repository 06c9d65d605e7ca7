/*
 * Prices a billing from tracked seconds. resolve() picks the billing that applies, base() turns it
 * and the time into a first amount, and applyExtras() adds the minimum, surcharge, materials and
 * discount; amount() chains the last two. The small predicates decide what counts as a set value,
 * and they differ on purpose-relevant cases such as NaN and negative numbers.
 */
#include "pricing/Earnings.h"

#include <cmath>

namespace Earnings {

bool isUsableRate(const std::optional<double>& value)
{
    return value && *value != 0 && !std::isnan(*value);
}

bool isAboveZero(const std::optional<double>& value)
{
    return value && *value > 0;
}

bool isNotZero(const std::optional<double>& value)
{
    return value && *value != 0;
}

bool isPositiveFinite(const std::optional<double>& value)
{
    return value && std::isfinite(*value) && *value > 0;
}

double dayCount(double hours, const std::optional<double>& dayHours)
{
    if (!dayHours)
        return hours / 8;
    // A set day length of zero or less gives no days, which also avoids a division by zero.
    if (isAboveZero(dayHours))
        return hours / *dayHours;
    return 0;
}

double legacyRate(const TaskItem* task, const Project* project, double defaultHourlyRate)
{
    if (task && isUsableRate(task->hourly_rate))
        return *task->hourly_rate;
    if (project && isUsableRate(project->hourly_rate))
        return *project->hourly_rate;
    return defaultHourlyRate;
}

Billing resolve(const TaskItem* task, const Project* project, double defaultHourlyRate)
{
    if (task && task->billing)
        return *task->billing;
    if (project && project->billing)
        return *project->billing;
    Billing hourly;
    hourly.model = BillingModel::hourly;
    hourly.unit_price = legacyRate(task, project, defaultHourlyRate);
    return hourly;
}

// For example, 5400 seconds are 1.5 hours; at a unit price of 60 that gives 90.
double base(const Billing& billing, qint64 seconds, double legacyRate)
{
    const double hours = double(seconds) / 3600;
    switch (billing.model) {
    case BillingModel::hourly: {
        const double fallback = std::isnan(legacyRate) ? 0 : legacyRate;
        return hours * (isUsableRate(billing.unit_price) ? *billing.unit_price : fallback);
    }
    case BillingModel::fixed:
        return billing.amount.value_or(0);
    case BillingModel::perUnit:
        return billing.unit_price.value_or(0) * billing.unit_quantity.value_or(0);
    case BillingModel::daily:
        return dayCount(hours, billing.day_hours) * billing.day_rate.value_or(0);
    }
    return 0;
}

// The order changes the result: a base of 40 with a minimum of 50, a surcharge of 10 and 10%
// discount goes to 50, then 60, then 54. The percentage thus covers the surcharge and materials
// too.
double applyExtras(const Billing& billing, double base)
{
    double total = base;
    if (isAboveZero(billing.min_charge) && total <= *billing.min_charge)
        total = *billing.min_charge;
    total += billing.surcharge.value_or(0);
    total += billing.materials.value_or(0);
    if (isNotZero(billing.discount)) {
        if (billing.discount_is_pct == true)
            total -= total * (*billing.discount / 100);
        else
            total -= *billing.discount;
    }
    // Written as >= so that NaN, which fails every such comparison, also ends as 0.
    return total >= 0 ? total : 0;
}

double amount(const Billing& billing, qint64 seconds, double legacyRate)
{
    return applyExtras(billing, base(billing, seconds, legacyRate));
}

// A negative surcharge or materials amount counts as well, while a minimum must be above zero.
bool hasOneOffParts(const Billing& billing)
{
    return billing.model == BillingModel::fixed || billing.model == BillingModel::perUnit ||
           isAboveZero(billing.min_charge) || isNotZero(billing.surcharge) || isNotZero(billing.materials) ||
           (isNotZero(billing.discount) && billing.discount_is_pct != true);
}

} // namespace Earnings
