#pragma once

#include <QString>

#include <optional>

// How trip figures are written.
namespace TripFormat {

// A distance in kilometres with exactly one decimal in the language's number
// format, thousands grouped the language's way ("1,234.5" in English,
// "1.234,5" in Dutch).
QString kmNumber(double km, const QString& lang);

// The total line of a list of trips ("12.3 km in 4 trips") in `lang`, the
// distance rounded like mileage lines.
QString totalText(double meters, qsizetype count, const QString& lang);

// Whole metres of typed kilometres (comma or point as decimal mark), or none
// when the text is no number or lies outside 0 to 5000 km.
std::optional<qint64> metersFromKmInput(const QString& text);

// Whole minutes from the start to the end, rounded half up; 0 without an
// end, for a time that cannot be read, or for an end before the start.
qint64 durationMinutes(const QString& start, const std::optional<QString>& end);

} // namespace TripFormat
