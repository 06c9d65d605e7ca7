#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// Timestamps as Postgres writes them to JSON: "2026-12-13T06:49:19.123456+00:00",
// always UTC with six fraction digits, so that text order is time order.
namespace Timestamps {

QString format(const QDateTime& instant);
QString now();
// The moment a row write stamps into `updated_at`: to the microsecond, and later
// than every stamp this process gave before, so that a write conditional on the
// `updated_at` it read never also matches a row written again meanwhile.
QString rowStamp();
// The stamp of the next write of a row stamped `stored`: rowStamp(), or a
// microsecond past `stored` when that is later (a stamp an insert brought from
// ahead of the clock), so that a row's stamp only rises.
QString rowStampAfter(const QString& stored);
// Makes rowStamp() give only stamps later than `stored`, a stamp in the stored form.
void rowStampsAfter(const QString& stored);
// The last stamp rowStamp() gave, or was set after, in the stored form; empty before either.
QString lastRowStamp();
// The stamp `by` after `stored`, both in the stored form.
QString later(const QString& stored, std::chrono::microseconds by);
// Reads an ISO 8601 date-time with a zone ("Z" or +hh:mm, fraction optional,
// "T" or a blank) and writes it in the stored form; none when it is no such text.
std::optional<QString> normalize(const QString& text);
// Accepts "yyyy-MM-dd" or a longer text starting with a date; none otherwise.
std::optional<QString> normalizeDate(const QString& text);

} // namespace Timestamps
