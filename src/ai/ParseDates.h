#pragma once

#include "records/AIParseResult.h"

#include <QString>
#include <QTimeZone>

#include <optional>

// Whole-day arithmetic on "YYYY-MM-DD" texts, for the dates given to and
// taken from a language model. A day is counted from 1970-01-01 (day 0, a
// Thursday) in UTC, so nothing here depends on the machine's time zone.
namespace ParseDates {

// The day of a strict "YYYY-MM-DD" text: ten characters, ASCII digits, a date
// that exists (no month 13, no February 30). None for anything else.
std::optional<qint64> dayNumber(const QString& text);

// The "YYYY-MM-DD" text of a day.
QString ymd(qint64 day);

// "Sunday" ... "Saturday", in English whatever the interface language.
QString weekday(qint64 day);

// The weekday name, a blank and the date: "Friday 2026-12-11".
QString dayLine(qint64 day);

// The calendar block of a prompt: today, tomorrow, the day after and the
// three weeks from this week's Monday, each day as a day line. A `today`
// that is not a valid date gives only the TODAY line, repeating the text.
QString calendar(const QString& today, const QTimeZone& timeZone);

// The answer with every due date removed that does not fall from `today`
// up to 732 days later; everything else is kept as it is.
AIParseResult clampingDueDates(const AIParseResult& result, const QString& today);

} // namespace ParseDates
