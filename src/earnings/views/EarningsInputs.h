#pragma once

#include "earnings/EarningsFigures.h"

class AppStore;

// The store's rows and billed bookkeeping that the earnings figures read.
EarningsFigures::Inputs earningsInputs(const AppStore& store);
