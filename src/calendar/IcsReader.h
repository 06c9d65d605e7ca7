#pragma once

#include "calendar/CalendarEventDraft.h"
#include "calendar/CalendarLabel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <memory>

class ZoneDefinitions;

// Reads the timed events of an iCalendar text that overlap a window, one
// record per occurrence: repeating events are expanded (with their
// exceptions and moved occurrences), cancelled events and occurrences and
// all-day events are left out. Times without a zone are read in
// `floatingZone`; one that falls in the hour skipped when clocks go forward
// is read as the moved time, one in the hour repeated when they go back as
// its first occurrence (in any zone); an event that starts in the skipped
// hour keeps its length on the clock, and the other occurrences of a series
// keep their wall-clock time. A DURATION's days and weeks are days on the
// calendar from each occurrence, its hours, minutes and seconds exact.
// Nothing is filtered by length and nothing is sorted.
//
// Rules of the Gregorian calendar are worked out here, a day, week, month,
// year or year of weeks at a time (see RecurrenceRules); libical only reads
// them, and walks the rules of other calendars with its iterator, each of
// its calls charged with the periods it looked at. The work of one read follows the
// window: a repeating event's rule takes at most `ruleStepLimit` steps per
// read (a sub-daily one RecurrenceRules::stepLimit), a step being each day
// and BYSETPOS place of a period of the rule looked at (one at least) and one
// more for each of its occurrences built, or each time a sub-daily rule's
// step builds before BYSETPOS picks, one at least (an event
// whose rule needs more is named in the read's notes and shows what was
// found; a rule cut short with the most steps any read gives it is
// remembered and not walked again for that day or a later one), all rules of
// a calendar together at most `readStepLimit`. No rule takes the steps the
// rules after it need: each takes at most what is left less
// `stepsKeptPerRule` (less when there are many) for each rule still to be
// walked, and never less than that part itself. The check of whether a rule
// can ever match comes out of that share when the rule is first walked (one
// the share does not settle is named, and checked by a later read). A window
// past a rule's end costs nothing, unchecked, and a later window does not read
// the rule again: past its UNTIL, or past a COUNT that a walk saw run out or
// that plainly has (see RecurrenceRules::countRunsOutBefore). The occurrences of
// an event that began before the window are looked for nearest the window
// first, over the days the rule can fall on only; a rule with COUNT is
// counted from its start only when the count could run out before the
// window (a sub-daily one whose steps fall on the same times every day a
// whole day at a time, the periods of others before the window counted
// without being built; past the limit the event shows nothing that day and
// is named). Where a count ran out, and how far it was counted, is kept
// with the calendar: a series whose count ran out before a window costs
// nothing there, and a later window's count goes on from the nearest period
// counted. The calendar's own time zones are worked out for the
// window's years only. Every value of an RDATE or EXDATE line counts, however
// many it lists. Extra dates written as periods last to their own end or for
// their own duration. A rule whose INTERVAL libical cannot hold (it keeps it
// in a short) is never read as another: it is named in the windows its own
// grid could reach (see RecurrenceRules::mayFallWithin). Before an event
// begins its rules are not looked at.
// A rule shows at most RecurrenceRules::occurrencesPerWindow occurrences in a
// window; one that has more there is named as cut short too.
// A calendar whose events carry more rules than `rulesPerEventLimit` in one
// event or `rulesPerFileLimit` with its zones' rules is not read.
namespace IcsReader {

inline constexpr int ruleStepLimit = 50'000;
// The most repeat rules one event, and one calendar's events and time zones
// together, may carry; a calendar with more is not read.
inline constexpr int rulesPerEventLimit = 20;
inline constexpr int rulesPerFileLimit = 10'000;
inline constexpr qint64 readStepLimit = 200'000;
// The most steps of a read kept for each of its rules still to be walked
// (less when it has many): a costly rule walked first leaves the others these.
inline constexpr qint64 stepsKeptPerRule = 1'000;
// The most events one read names as cut short.
inline constexpr int cutShortNamed = 10;

// What kept a read from showing all of a calendar's events.
struct ReadNotes
{
    // The time zone whose changes could not be worked out: the calendar
    // shows nothing.
    QString refusedZone;
    // The calendar carries more repeat rules than it is read with: it shows nothing.
    bool tooManyRules = false;
    // The titles of events whose repeats were cut short by the step limit, or
    // that repeat more often in the window than one rule's occurrences are kept
    // (RecurrenceRules::occurrencesPerWindow).
    QStringList cutShort;
    // How many more events were cut short than are named.
    qsizetype moreCutShort = 0;
    // The text stops before the calendar or one of its events ends: the
    // events that ended are shown.
    bool endsEarly = false;
    // The text holds no calendar: it shows nothing.
    bool notACalendar = false;
};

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

    // The time zone of the calendar that repeats its changes more often
    // than once a day; the calendar then shows no events.
    const QString& refusedZone() const { return m_refusedZone; }
    // One of its events, or the calendar as a whole, carries more repeat rules
    // than rulesPerEventLimit or rulesPerFileLimit; it then shows no events.
    bool tooManyRules() const { return m_tooManyRules; }

    // The occurrences that overlap [from, to), labelled with `calendar`;
    // `stop` is asked between events and within long rules. What kept events
    // out goes into `notes`.
    QList<CalendarEventDraft> eventsBetween(const Calendar& calendar, const QDateTime& from,
                                            const QDateTime& to, const QTimeZone& floatingZone,
                                            const std::function<bool()>& stop = {},
                                            ReadNotes* notes = nullptr);

    struct Event;

private:
    QList<Event> m_events;
    std::unique_ptr<ZoneDefinitions> m_zones;
    Calendar m_properties;
    QString m_refusedZone;
    bool m_tooManyRules = false;
    // The text stops before the calendar, or an event or time zone in it,
    // ends (a download or copy cut off), or an event's end never comes: what
    // did not end is left out, the rest is read. A calendar whose text stops
    // is closed where it stops.
    bool m_endsEarly = false;
    // The text holds something, but no calendar.
    bool m_notACalendar = false;
};

QList<CalendarEventDraft> eventsBetween(const QByteArray& icsText, const Calendar& calendar,
                                        const QDateTime& from, const QDateTime& to,
                                        const QTimeZone& floatingZone, ReadNotes* notes = nullptr);

Calendar calendarProperties(const QByteArray& icsText);

} // namespace IcsReader
