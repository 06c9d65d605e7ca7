#pragma once

#include "records/Billing.h"

#include <QJsonObject>

#include <optional>

// The price rules that project and task writes and the billing editor need:
// the price columns of a new project or task, the body of a project's
// billing save, and the amount a billing charges for tracked time.
namespace PriceRules {

// The three price columns of a project or task row.
struct PriceColumns
{
    std::optional<Billing> billing;
    std::optional<double> hourlyRate;
    std::optional<double> totalPrice;

    bool operator==(const PriceColumns&) const = default;
};

// What a save of a project's billing stores.
struct ProjectBillingWrite
{
    Billing billing;
    std::optional<double> hourlyRate;

    bool operator==(const ProjectBillingWrite&) const = default;
};

// A fixed price (finite, above 0) wins: a fixed billing of that amount and
// that total; else a rate (finite, above 0) as the plain hourly rate, no billing.
PriceColumns projectPriceColumns(std::optional<double> rate, std::optional<double> fixed);

// A fixed price (finite, above 0) wins as for a project; else a rate (finite,
// above 0) gives an hourly billing at that rate and the same hourly rate;
// else nothing.
PriceColumns taskPriceColumns(std::optional<double> rate, std::optional<double> fixed);

// What the billing charges for `seconds` of tracked time, extras included,
// never below 0 and not rounded. Hourly work uses `unit_price` when set, not
// 0 and not NaN, else `legacyRate` (NaN as 0); a day has `day_hours` hours
// (8 when unset, no days when not above 0).
double amount(const Billing& billing, qint64 seconds, double legacyRate);

} // namespace PriceRules
