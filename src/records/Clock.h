#pragma once

#include <QDateTime>

#include <functional>

// The one source of "now" for the whole program. Everything that needs the
// current moment asks `Clock::now()`; tests replace the source with a clock
// they set (tests/support/TestClock.h) instead of sleeping. Main thread only.
class Clock
{
public:
    using Source = std::function<QDateTime()>;

    // The current moment in UTC.
    static QDateTime now();

    // Replaces the source; an empty source restores the system clock.
    static void setSource(Source source);

private:
    static Source& source();
};
