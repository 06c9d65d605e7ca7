#pragma once

#include <QDateTime>
#include <QList>

#include <functional>
#include <libical/ical.h>

// Bounds on expanding a repeating event's rule. libical's iterator looks for
// the next occurrence in one call that nothing can stop, stepping by the
// rule's frequency until it finds a match or reaches the year 2582: a rule
// whose parts can never match on any day keeps it busy for minutes at a
// second's or minute's step. So rules whose day parts cannot match are
// refused, and rules that repeat more often than daily are expanded here,
// step by step within the window only.
namespace RecurrenceRules {

// Whether some day of the Gregorian calendar satisfies the rule's months,
// days of the month, days of the year and weekdays (read without their
// ordinals). A weekday with an ordinal is refused outside monthly and yearly
// rules, as the standard says.
bool canMatch(const icalrecurrencetype& rule);

bool isSubDaily(const icalrecurrencetype& rule);

// The most steps one expansion takes, and the most occurrences of one rule
// in a window (one a minute for a day).
inline constexpr qint64 stepLimit = 400'000;
inline constexpr int occurrencesPerWindow = 1440;

// Hands `keep` the occurrences of a secondly, minutely or hourly rule whose
// wall-clock time (the event's local time, as a zone-less date and time in
// UTC) lies in [from, to), in order, until it has kept `occurrencesPerWindow`
// of them (it answers whether it kept one): the grid
// of its interval from `first`, the finer parts expanded and the others
// filtered, BYSETPOS applied to each step's set. A rule with COUNT is counted
// from `first` (the steps before the window are skipped only when each step
// gives one occurrence); no walk takes more than `stepLimit` steps. UNTIL is
// left to `keep`.
void visitSubDailyWalls(const icalrecurrencetype& rule, const QDateTime& first, const QDateTime& from,
                        const QDateTime& to, const std::function<bool(const QDateTime&)>& keep);

} // namespace RecurrenceRules
