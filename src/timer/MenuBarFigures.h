#pragma once

#include "records/TimeEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>

class AppStore;

// The time and money of today and of the rolling week (today and the seven
// days before it) from the store's finished time entries; a running timer
// counts once its entry is written. Computed afresh on every call.
namespace MenuBarFigures {

// Every entry of each task's list, then the recent entries; an id counts once.
QList<TimeEntry> allEntries(const AppStore& store);
// The whole durations of the entries whose end lies at or after `since`.
qint64 sumSeconds(const QList<TimeEntry>& entries, const QDateTime& since);
// The money of completed tasks over the entries that ended at or after `since`.
double sumEarnings(const AppStore& store, const QList<TimeEntry>& entries, const QDateTime& since);

// The start of the local day that holds `now`.
QDateTime startOfToday(const QDateTime& now);
// The start of today moved back seven local days.
QDateTime startOfWeek(const QDateTime& now);
// The milliseconds from `now` to the start of the next local day, at least 1.
qint64 msecsToNextDay(const QDateTime& now);
// The profile's currency, "EUR" without one.
QString currency(const AppStore& store);
// The profile's default hourly rate, 0 without one.
double defaultRate(const AppStore& store);

} // namespace MenuBarFigures
