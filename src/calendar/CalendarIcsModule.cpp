#include "calendar/IcsDayReader.h"

// The calendar module's entry.
extern "C" Q_DECL_EXPORT CalendarDayReader* vornelo_make_calendar_day_reader()
{
    return new IcsDayReader;
}
