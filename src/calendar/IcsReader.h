#pragma once

#include "calendar/CalendarEventDraft.h"
#include "calendar/CalendarLabel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTimeZone>

#include <functional>
#include <memory>

struct _icaltimezone;

// Reads the timed events of an iCalendar text that overlap a window, one
// record per occurrence: repeating events are expanded (with their
// exceptions and moved occurrences), cancelled events and occurrences and
// all-day events are left out. Times without a zone are read in
// `floatingZone`; one that falls in the hour skipped when clocks go forward
// is read as the moved time. Nothing is filtered by length and nothing is
// sorted.
namespace IcsReader {

// A calendar text read once, kept in a compact form (its events' facts,
// times and rules, and the zones it defines) that gives the occurrences of
// any window without reading the text again. Repeating events are expanded
// only within the window. Not for two threads at once: libical fills in a
// zone's transitions as it converts times.
class ParsedCalendar
{
public:
    // The calendar in `icsText`; `stop` is asked while reading, and a
    // reading that it stops gives an empty calendar.
    static std::shared_ptr<ParsedCalendar> parse(const QByteArray& icsText,
                                                 const std::function<bool()>& stop = {});

    ParsedCalendar();
    ~ParsedCalendar();
    ParsedCalendar(const ParsedCalendar&) = delete;
    ParsedCalendar& operator=(const ParsedCalendar&) = delete;

    // The calendar's own name ("X-WR-CALNAME") and colour ("X-APPLE-CALENDAR-COLOR"
    // or "COLOR", as "#RRGGBB"), when the text gives them.
    const Calendar& properties() const { return m_properties; }
    qsizetype eventCount() const;

    // The occurrences that overlap [from, to), labelled with `calendar`;
    // `stop` is asked between events.
    QList<CalendarEventDraft> eventsBetween(const Calendar& calendar, const QDateTime& from,
                                            const QDateTime& to, const QTimeZone& floatingZone,
                                            const std::function<bool()>& stop = {}) const;

    struct Event;

private:
    QList<Event> m_events;
    QHash<QString, _icaltimezone*> m_zones;
    Calendar m_properties;
};

QList<CalendarEventDraft> eventsBetween(const QByteArray& icsText, const Calendar& calendar,
                                        const QDateTime& from, const QDateTime& to,
                                        const QTimeZone& floatingZone);

Calendar calendarProperties(const QByteArray& icsText);

} // namespace IcsReader
