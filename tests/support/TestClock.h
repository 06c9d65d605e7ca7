#pragma once

#include "records/Clock.h"

#include <QDateTime>

// Sets the program's clock for as long as it lives; time moves only when the
// test moves it.
class TestClock
{
public:
    explicit TestClock(QDateTime start) : m_now(std::move(start))
    {
        Clock::setSource([this] { return m_now; });
    }
    ~TestClock() { Clock::setSource({}); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void set(QDateTime now) { m_now = std::move(now); }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    QDateTime now() const { return m_now; }

private:
    QDateTime m_now;
};
