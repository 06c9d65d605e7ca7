/*
 * Gives the current time in UTC, from a replaceable source or, while none is set, the system
 * clock.
 */
#include "records/Clock.h"

QDateTime Clock::now()
{
    const Source& current = source();
    return current ? current().toUTC() : QDateTime::currentDateTimeUtc();
}

void Clock::setSource(Source source)
{
    Clock::source() = std::move(source);
}

Clock::Source& Clock::source()
{
    static Source current;
    return current;
}
