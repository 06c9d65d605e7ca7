/*
 * Gives the calendar tests one fixed iCalendar text and one shared bound for waiting on a read. A
 * test writes the bytes of week() to a file of its own, points an importer at that file and
 * compares the events that come back, so the titles, UIDs and times here are also values the tests
 * expect. With the clock set to 18:00 on Monday, the day holds meetings that are over and one
 * still to come. No state is kept: week() gives the same bytes on each call.
 */
#pragma once

#include <QByteArray>

// One week of a user in Amsterdam, as a calendar program exports it. On
// Monday 14 December 2026 (Amsterdam time):
//   - "Late deploy" 23:30 on Sunday to 00:30, across midnight;
//   - "Weekly sync", weekly on Mondays at 09:30, moved to 11:00-11:45 today;
//   - "Standup", daily at 09:00, cancelled today, 15 minutes;
//   - "Call with NY" 09:00-10:00 New York time (15:00-16:00 here), with notes,
//     a place and two attendees;
//   - "Evening review" 19:00-20:00;
//   - "Bank holiday", all day; "Ping", 59 seconds; and an untitled event of
//     one minute at 12:00.
namespace IcsFixture {

// How long a test waits for a reading process's answer: a bound that holds on a busy machine and under
// the sanitizers, not how long a read takes.
inline constexpr int readingWaitMs = 60000;

// Times come in three notations: UTC ending in Z, local with a TZID, and whole days with
// VALUE=DATE. In December Amsterdam is at +0100 and New York at -0500, so the call at 09:00 there
// is 14:00Z, or 15:00 in Amsterdam. A moved or cancelled occurrence is a second VEVENT with the
// UID of its series, and its RECURRENCE-ID must name the original start: 20261214T093000 for the
// sync that now begins at 11:00. With another value it would not replace that occurrence, and the
// 09:30 meeting would stay on the day as well.
inline QByteArray week()
{
    // The adjacent literals become one string, so each line needs its own CRLF or it runs into the
    // next property. COUNT=10 includes the first and the cancelled standup: the series runs from
    // the 10th to the 19th, which leaves one event on the 15th and none on the 20th. The weekly
    // sync has no end and returns on the 21st. DTEND is exclusive, so the holiday fills the 14th
    // alone. Ping stops one second short of a minute while the untitled event lasts exactly 60
    // seconds; the five events the tests expect on Monday include the second and not the first.
    return QByteArrayLiteral("BEGIN:VCALENDAR\r\n"
                             "VERSION:2.0\r\n"
                             "PRODID:-//Example//Calendar//EN\r\n"
                             "X-WR-CALNAME:Work\r\n"
                             "X-APPLE-CALENDAR-COLOR:#1BADF8FF\r\n"
                             "BEGIN:VTIMEZONE\r\n"
                             "TZID:Europe/Amsterdam\r\n"
                             "BEGIN:STANDARD\r\n"
                             "DTSTART:19701025T030000\r\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
                             "TZOFFSETFROM:+0200\r\n"
                             "TZOFFSETTO:+0100\r\n"
                             "END:STANDARD\r\n"
                             "BEGIN:DAYLIGHT\r\n"
                             "DTSTART:19700329T020000\r\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                             "TZOFFSETFROM:+0100\r\n"
                             "TZOFFSETTO:+0200\r\n"
                             "END:DAYLIGHT\r\n"
                             "END:VTIMEZONE\r\n"
                             "BEGIN:VTIMEZONE\r\n"
                             "TZID:America/New_York\r\n"
                             "BEGIN:STANDARD\r\n"
                             "DTSTART:19701101T020000\r\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
                             "TZOFFSETFROM:-0400\r\n"
                             "TZOFFSETTO:-0500\r\n"
                             "END:STANDARD\r\n"
                             "BEGIN:DAYLIGHT\r\n"
                             "DTSTART:19700308T020000\r\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
                             "TZOFFSETFROM:-0500\r\n"
                             "TZOFFSETTO:-0400\r\n"
                             "END:DAYLIGHT\r\n"
                             "END:VTIMEZONE\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:deploy-1\r\n"
                             "SUMMARY:Late deploy\r\n"
                             "DTSTART:20261213T223000Z\r\n"
                             "DTEND:20261213T233000Z\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:sync-1\r\n"
                             "SUMMARY:Weekly sync\r\n"
                             "DTSTART;TZID=Europe/Amsterdam:20261130T093000\r\n"
                             "DTEND;TZID=Europe/Amsterdam:20261130T100000\r\n"
                             "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:sync-1\r\n"
                             "RECURRENCE-ID;TZID=Europe/Amsterdam:20261214T093000\r\n"
                             "SUMMARY:Weekly sync\r\n"
                             "DTSTART;TZID=Europe/Amsterdam:20261214T110000\r\n"
                             "DTEND;TZID=Europe/Amsterdam:20261214T114500\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:standup-1\r\n"
                             "SUMMARY:Standup\r\n"
                             "DTSTART;TZID=Europe/Amsterdam:20261210T090000\r\n"
                             "DTEND;TZID=Europe/Amsterdam:20261210T091500\r\n"
                             "RRULE:FREQ=DAILY;COUNT=10\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:standup-1\r\n"
                             "RECURRENCE-ID;TZID=Europe/Amsterdam:20261214T090000\r\n"
                             "SUMMARY:Standup\r\n"
                             "STATUS:CANCELLED\r\n"
                             "DTSTART;TZID=Europe/Amsterdam:20261214T090000\r\n"
                             "DTEND;TZID=Europe/Amsterdam:20261214T091500\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:call-ny\r\n"
                             "SUMMARY:Call with NY\r\n"
                             "DESCRIPTION:Agenda: roadmap\r\n"
                             "LOCATION:Video call\r\n"
                             "ATTENDEE:mailto:ann@example.com\r\n"
                             "ATTENDEE:mailto:bob@example.com\r\n"
                             "DTSTART;TZID=America/New_York:20261214T090000\r\n"
                             "DTEND;TZID=America/New_York:20261214T100000\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:review-1\r\n"
                             "SUMMARY:Evening review\r\n"
                             "DTSTART;TZID=Europe/Amsterdam:20261214T190000\r\n"
                             "DTEND;TZID=Europe/Amsterdam:20261214T200000\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:holiday-1\r\n"
                             "SUMMARY:Bank holiday\r\n"
                             "DTSTART;VALUE=DATE:20261214\r\n"
                             "DTEND;VALUE=DATE:20261215\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:ping-1\r\n"
                             "SUMMARY:Ping\r\n"
                             "DTSTART:20261214T130000Z\r\n"
                             "DTEND:20261214T130059Z\r\n"
                             "END:VEVENT\r\n"
                             "BEGIN:VEVENT\r\n"
                             "UID:untitled-1\r\n"
                             "DTSTART:20261214T110000Z\r\n"
                             "DTEND:20261214T110100Z\r\n"
                             "END:VEVENT\r\n"
                             "END:VCALENDAR\r\n");
}

} // namespace IcsFixture
