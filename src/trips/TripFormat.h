#pragma once

#include <QString>

// How trip figures are written.
namespace TripFormat {

// A distance in kilometres with exactly one decimal in the language's number
// format, thousands grouped the language's way ("1,234.5" in English,
// "1.234,5" in Dutch).
QString kmNumber(double km, const QString& lang);

} // namespace TripFormat
