/*
 * Resumes the single waiting coroutine from either the timer or cancel(), whichever comes first.
 */
#include "store/SafetyPoll.h"

#include <utility>

SafetyPoll::SafetyPoll()
{
    m_pause.setSingleShot(true);
    QObject::connect(&m_pause, &QTimer::timeout, &m_pause, [this] { resumeWaiting(); });
}

SafetyPoll::Pause SafetyPoll::pause(std::chrono::milliseconds interval)
{
    m_pause.start(interval);
    return Pause(*this);
}

void SafetyPoll::cancel()
{
    m_cancelled = true;
    m_pause.stop();
    resumeWaiting();
}

void SafetyPoll::resumeWaiting()
{
    // The handle is cleared before resuming, since the coroutine may pause again and store a new
    // one.
    if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
        waiting.resume();
}
