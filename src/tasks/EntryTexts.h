#pragma once

#include "records/TimeEntry.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The texts of a time entry in the inspector, in the system's locale and
// time zone. Times are read with isoDate, so fractions of seconds are fine.

// The day the entry started with weekday, month, day and year in the order of
// the interface language `lang` ("Tue, Dec 15, 2026"; "di 15 dec. 2026"); the
// day of `now` when the start cannot be read.
QString entryDayText(const TimeEntry& entry, const QDateTime& now, const QString& lang);
// "09:00 to 10:30"; a time that cannot be read shows `now`.
QString entryRangeText(const TimeEntry& entry, const QDateTime& now);
// The abbreviated month and the day of the start ("Mar 5"), empty when the
// start cannot be read.
QString entryShortDayText(const TimeEntry& entry);
// The entry's duration priced at the hourly rate, in the currency.
QString entryMoneyText(const TimeEntry& entry, double hourlyRate, const QString& currency);

// Minutes typed by hand: a decimal number (a comma reads as a point) with
// no blanks around it; none for anything else.
std::optional<double> typedMinutes(const QString& text);
// Whether the Log button takes the typed text: a number that is finite and,
// when above zero, loggable. Zero and negative numbers are taken and then ignored.
bool minutesAccepted(const QString& text);
