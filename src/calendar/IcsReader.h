#pragma once

#include "calendar/CalendarEventDraft.h"

#include <QByteArray>
#include <QList>
#include <QTimeZone>

// Reads the timed events of an iCalendar text that overlap a window, one
// record per occurrence: repeating events are expanded (with their
// exceptions and moved occurrences), cancelled events and occurrences and
// all-day events are left out. Times without a zone are read in
// `floatingZone`. Nothing is filtered by length and nothing is sorted.
namespace IcsReader {

struct Calendar
{
    QString name;
    std::optional<QString> colorHex;
};

QList<CalendarEventDraft> eventsBetween(const QByteArray& icsText, const Calendar& calendar,
                                        const QDateTime& from, const QDateTime& to,
                                        const QTimeZone& floatingZone);

// The calendar's own name ("X-WR-CALNAME") and colour ("X-APPLE-CALENDAR-COLOR"
// or "COLOR", as "#RRGGBB"), when the text gives them.
Calendar calendarProperties(const QByteArray& icsText);

// "#RRGGBB" in upper case from a colour text of six hexadecimal digits with
// an optional "#" (blanks and tabs around it ignored), or from "#RRGGBBAA";
// none otherwise.
std::optional<QString> normalizedHex(const QString& text);

} // namespace IcsReader
