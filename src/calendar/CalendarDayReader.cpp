/*
 * Opens the calendar module and wraps the reader its entry makes in an owning pointer, null
 * without an entry.
 */
#include "calendar/CalendarDayReader.h"

#include "platform/modules/ProgramModule.h"

std::unique_ptr<CalendarDayReader> CalendarDayReader::fromModule(QString& error)
{
    const auto make = reinterpret_cast<MakeCalendarDayReader>(
        ProgramModule(QString::fromLatin1(calendarModuleName)).entry(calendarModuleEntry, error));
    return std::unique_ptr<CalendarDayReader>(make ? make() : nullptr);
}
