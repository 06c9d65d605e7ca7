#pragma once

#include "earnings/EarningsFigures.h"

class AppStore;

// The store's rows and billed bookkeeping that the earnings figures read,
// with `earlier` entries of tasks (older than the store holds) added to the
// store's entries; an entry the store holds too is taken from the store.
EarningsFigures::Inputs earningsInputs(const AppStore& store,
                                       const QHash<QString, QList<TimeEntry>>& earlier = {});
