#pragma once

#include "records/Billing.h"

#include <QString>

#include <optional>

// One-line texts of a billing: the price chip of a task row, the billing
// line of the project header and of the task inspector, and the extras of
// the inspector's pricing card. Their words are fixed in every interface
// language ("Fixed ", "/h" in English, the extras in Dutch); money is
// written by formatMoney in the given currency.
namespace Earnings {

// The price of the billing. An hourly rate is `unit_price`; with a
// `legacyRate`, an unusable `unit_price` gives way to it, so the text shows
// the rate the money is computed with.
QString describe(const Billing& billing, const QString& currency, const std::optional<double>& legacyRate);

// The surcharge, materials, discount, minimum and VAT of the billing joined
// by " · ", or none when it has none to mention.
std::optional<QString> describeExtras(const Billing& billing, const QString& currency);

} // namespace Earnings
