#pragma once

#include <QObject>
#include <QTest>

namespace EventQueue {

// Turns the event loop until what was queued on it before the call has run: a
// call queued now comes after it. Where a change would take effect through the
// event queue (a queued call, a zero-time timer), this is the moment it has
// taken effect, or never will. False when that takes longer than `timeoutMs`.
[[nodiscard]] inline bool passed(int timeoutMs = 5000)
{
    bool reached = false;
    QObject marker;
    QMetaObject::invokeMethod(
        &marker, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, timeoutMs);
}

} // namespace EventQueue
