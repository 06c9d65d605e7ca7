#pragma once

#include <QString>

// Quantities and VAT percentages as the price texts and invoices write them,
// with a point as the decimal mark in every language.
namespace Earnings {

// A whole quantity as its digits ("3", "-2"), any other with one decimal
// ("2.5"; 2.25 gives "2.2": the stored double rounds half to even). A value
// that is not finite is written "inf", "-inf" or "nan".
QString formatQty(double quantity);

// The percentage brought to two decimals (halves away from zero): a whole
// value as its digits ("21"), another as the shortest decimal text that
// reads back as it ("5.5", "12.35").
QString formatPercent(double percent);

} // namespace Earnings
