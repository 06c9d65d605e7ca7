#pragma once

#include "records/Profile.h"

#include <QString>

#include <optional>

// The currency the project sheets show amounts in: the profile's, "EUR"
// without a profile or a currency (an empty currency is kept as it is).
QString profileCurrency(const std::optional<Profile>& profile);
