#include "store/SafetyPoll.h"

#include <QCoro/QCoroTimer>

SafetyPoll::SafetyPoll()
{
    m_pause.setSingleShot(true);
}

QCoro::Task<void> SafetyPoll::pause(std::chrono::milliseconds interval)
{
    m_pause.start(interval);
    co_await m_pause;
}

void SafetyPoll::cancel()
{
    m_cancelled = true;
    m_pause.start(0);
}
