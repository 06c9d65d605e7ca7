#pragma once

#include "calendar/CalendarDayReader.h"
#include "calendar/ParsedCalendars.h"

// The day's events of iCalendar files: each file is parsed once and read
// again only when it changes, and repeating events are expanded within the
// window.
class IcsDayReader : public CalendarDayReader
{
public:
    CalendarDay importable(const QList<CalendarFolders::CalendarFile>& files, const QDateTime& from,
                           const QDateTime& to, const QTimeZone& zone,
                           const std::function<bool()>& stop) override;

    // The files read so far.
    const ParsedCalendars& parsed() const { return m_parsed; }

    // The events of the files that overlap [from, to), filtered and sorted
    // as the importer shows them; `stop` ends the work early with nothing.
    static CalendarDay importable(ParsedCalendars& parsed, const QList<CalendarFolders::CalendarFile>& files,
                                  const QDateTime& from, const QDateTime& to, const QTimeZone& zone,
                                  const std::function<bool()>& stop = {});
    static CalendarDay importableOnce(const QList<CalendarFolders::CalendarFile>& files,
                                      const QDateTime& from, const QDateTime& to, const QTimeZone& zone);

private:
    ParsedCalendars m_parsed;
};
