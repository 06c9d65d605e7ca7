#pragma once

#include "records/MoneyRounding.h" // round2, the money rounding of every amount here

// The pricing engine: pure functions on billing settings and tracked time.
namespace Earnings {} // namespace Earnings
