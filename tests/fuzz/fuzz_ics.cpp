#include "calendar/IcsReader.h"

#include <cstddef>
#include <cstdint>

// A calendar file: parsed, then expanded a day at a time as the import
// screen does, on the day the clocks go forward, on a day long after and on
// one long before (its own time zones are worked out again for each).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTimeZone zone("Europe/Amsterdam");
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(text);
    for (const QDate day : {QDate(2026, 3, 29), QDate(2026, 12, 14), QDate(1990, 7, 2)}) {
        IcsReader::ReadNotes notes;
        calendar->eventsBetween(calendar->properties(), day.startOfDay(zone), day.addDays(1).startOfDay(zone),
                                zone, {}, &notes);
    }
    return 0;
}
