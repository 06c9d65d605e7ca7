#pragma once

#include "calendar/CalendarEventDraft.h"
#include "calendar/CalendarFolders.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <functional>
#include <memory>

// Reads the importable events of calendar files, keeping what it parsed for
// the next read. The calendar module makes the one that reads iCalendar
// files; the importer opens that module when it first reads.
class CalendarDayReader
{
public:
    virtual ~CalendarDayReader() = default;

    // The events of `files` that overlap [from, to), timed events of at least
    // a minute in `zone`, earliest first; `stop` ends the work early with
    // nothing. One read at a time.
    virtual QList<CalendarEventDraft> importable(const QList<CalendarFolders::CalendarFile>& files,
                                                 const QDateTime& from, const QDateTime& to,
                                                 const QTimeZone& zone,
                                                 const std::function<bool()>& stop) = 0;

    // The reader of the calendar module, or none with the reason in `error`
    // when the module cannot be opened.
    static std::unique_ptr<CalendarDayReader> fromModule(QString& error);
};

// The calendar module's entry: a new reader, owned by the caller.
using MakeCalendarDayReader = CalendarDayReader* (*)();
inline constexpr char calendarModuleName[] = "vornelo-calendar-ics";
inline constexpr char calendarModuleEntry[] = "vornelo_make_calendar_day_reader";
