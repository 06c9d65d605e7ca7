#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The point in time (in UTC) of a timestamp text as the backend writes it, or
// none. Accepted, and nothing else (no blanks around, no missing zone):
//
//     2026-12-13T06:49:19Z              2026-12-13T06:49:19+02:00
//     2026-12-13T06:49:19.123Z          2026-12-13T06:49:19.123456+00:00
//     2026-12-13 06:49:19Z              2026-12-13 06:49:19-05:30
//
// Fraction digits beyond milliseconds are dropped. Absent or empty text gives none.
std::optional<QDateTime> isoDate(const std::optional<QString>& text);
