#pragma once

#include "records/TimeEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Who logged time on a task, for the timeline of concurrent work.
struct PersonWork
{
    QString key; // the logger's e-mail as stored, "?" without one
    QList<TimeEntry> entries;
};

// The entries grouped by who logged them, keys in code-point order, each
// group in the entries' order; empty with fewer than two people.
QList<PersonWork> workByPerson(const QList<TimeEntry>& entries);

// The palette position (0 to 4) of a person: the sum of the e-mail's Unicode
// scalar values modulo 5.
int personColorIndex(const QString& email);

// Where an entry lies on a bar of `width` covering the seven days up to
// `now`: the distance of its start from the bar's leading edge and its width
// (not yet widened to the minimum). A time that cannot be read counts as now.
struct Band
{
    double x = 0;
    double width = 0;
};
Band bandFor(const TimeEntry& entry, double width, const QDateTime& now);

// The entries' total as whole hours and minutes: "1h 30m", "0h 0m".
QString workTotalText(const QList<TimeEntry>& entries);
