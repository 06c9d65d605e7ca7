#include "calendar/IcsReader.h"

#include <cstddef>
#include <cstdint>

// A calendar file: parsed, then a day and a year of it expanded, as the
// import screen and a long stay on it would.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QTimeZone zone("Europe/Amsterdam");
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::shared_ptr<IcsReader::ParsedCalendar> calendar = IcsReader::ParsedCalendar::parse(text);
    const QDate day(2026, 3, 29);
    calendar->eventsBetween(calendar->properties(), day.startOfDay(zone), day.addDays(1).startOfDay(zone),
                            zone);
    calendar->eventsBetween({}, QDate(2026, 1, 1).startOfDay(zone), QDate(2027, 1, 1).startOfDay(zone), zone);
    return 0;
}
