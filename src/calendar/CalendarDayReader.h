#pragma once

#include "calendar/CalendarEventDraft.h"
#include "calendar/CalendarFolders.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <memory>

// Calendar files larger than this are not read: parsing one takes some
// eighteen times its size in memory.
inline constexpr qint64 largestCalendarFileBytes = 20 * 1024 * 1024;

// Why some of a calendar file's events are missing on the day read.
struct CalendarFileProblem
{
    enum class Kind {
        // Larger than largestCalendarFileBytes: not read.
        tooLarge,
        // Its time zone `detail` changes too often to be worked out: nothing shown.
        badTimeZone,
        // The repeats of its events `titles` took more work than one read allows, or were more than a
        // day keeps of one rule.
        cutShort,
        // An event or the whole file carries more repeat rules than are read: nothing shown.
        tooManyRules,
        // The file stops before its calendar or one of its events ends (a download or copy cut
        // off): the events complete in it are shown.
        endsEarly,
        // The file holds no calendar: nothing shown.
        notACalendar,
        // Its reading took longer than a read of any ordinary file: its reading process was ended, and the
        // file is left out until the program starts again.
        tookTooLong,
        // Its reading process ended while on it (a crash, memory spent): left out as above.
        readingFailed,
    };

    // The calendar's name as shown beside its events.
    QString calendar;
    Kind kind = Kind::tooLarge;
    QString detail;
    QStringList titles;
    // How many more events there are of the kind than `titles` names.
    qsizetype moreTitles = 0;

    bool operator==(const CalendarFileProblem&) const = default;
};

// One day of the user's calendars: its importable events, and what kept
// some calendars' events out.
struct CalendarDay
{
    QList<CalendarEventDraft> events;
    QList<CalendarFileProblem> problems;
};

// Reads the importable events of calendar files, keeping what it parsed for
// the next read. The calendar module makes the one that reads iCalendar
// files; the calendar reading process (`vornelo-calendar`) opens that module
// when it first reads, never the application itself.
class CalendarDayReader
{
public:
    virtual ~CalendarDayReader() = default;

    // The events of `files` that overlap [from, to), timed events of at least
    // a minute in `zone`, earliest first, with the problems of the files that
    // gave less than they hold; `stop` ends the work early with nothing. One
    // read at a time.
    virtual CalendarDay importable(const QList<CalendarFolders::CalendarFile>& files, const QDateTime& from,
                                   const QDateTime& to, const QTimeZone& zone,
                                   const std::function<bool()>& stop) = 0;

    // The reader of the calendar module, or none with the reason in `error`
    // when the module cannot be opened.
    static std::unique_ptr<CalendarDayReader> fromModule(QString& error);
};

// The calendar module's entry: a new reader, owned by the caller.
using MakeCalendarDayReader = CalendarDayReader* (*)();
inline constexpr char calendarModuleName[] = "vornelo-calendar-ics";
inline constexpr char calendarModuleEntry[] = "vornelo_make_calendar_day_reader";
