#pragma once

#include "records/Billing.h"
#include "records/MoneyRounding.h" // round2, the money rounding of every amount here
#include "records/Project.h"
#include "records/TaskItem.h"

#include <optional>

// The pricing engine: pure functions on billing settings and tracked time.
// Amounts are unrounded doubles in the user's currency; callers round with
// round2 where an amount becomes a line, a stored total or a shown figure.
// Nothing here keeps state, so every function may run on any thread.
//
// An optional record is passed as a pointer: nullptr means absent.
namespace Earnings {

// Set, not zero and not NaN; negative and infinite rates pass.
bool isUsableRate(const std::optional<double>& value);
// Set and greater than zero; NaN fails.
bool isAboveZero(const std::optional<double>& value);
// Set and not equal to zero; NaN passes.
bool isNotZero(const std::optional<double>& value);
// Set, finite and greater than zero: what a price column may hold.
bool isPositiveFinite(const std::optional<double>& value);

// Days in `hours` of work: hours / 8 when `dayHours` is unset, hours /
// dayHours when it is above zero, else 0. Fractions of days count.
double dayCount(double hours, const std::optional<double>& dayHours);

// The hourly rate of time that no billing prices: the task's usable
// `hourly_rate`, else the project's, else `defaultHourlyRate` untested.
double legacyRate(const TaskItem* task, const Project* project, double defaultHourlyRate);

// The effective billing of the task (or of the project without a task): its
// own billing, else the project's, else hourly at the legacy rate.
Billing resolve(const TaskItem* task, const Project* project, double defaultHourlyRate);

// The amount before extras. Hourly work uses `unit_price` when usable, else
// `legacyRate` (NaN as 0); fixed and per-unit prices ignore the seconds.
double base(const Billing& billing, qint64 seconds, double legacyRate);

// `base` with the minimum charge, surcharge, materials and discount applied,
// in that order; a negative or NaN result gives 0.
double applyExtras(const Billing& billing, double base);

// base() and applyExtras() together: never negative, never NaN.
double amount(const Billing& billing, qint64 seconds, double legacyRate);

// Whether the billing charges something once rather than per hour or day:
// a fixed or per-unit price, a minimum, a surcharge, materials or a
// discount amount (a percentage discount on its own is not one).
bool hasOneOffParts(const Billing& billing);

} // namespace Earnings
