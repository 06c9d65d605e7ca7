#include "waits/SignalWait.h"

#include <algorithm>
#include <limits>
#include <utility>

SignalWait::SignalWait(const QObject* sender)
{
    m_limit.setSingleShot(true);
    m_limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_limit, &QTimer::timeout, &m_receiver, [this] { noteLimit(); });
    if (!sender) {
        m_senderGone = true;
        return;
    }
    QObject::connect(sender, &QObject::destroyed, &m_receiver, [this] { noteSenderGone(); });
}

void SignalWait::noteEmission()
{
    m_pending = true;
    resumeLater();
}

void SignalWait::noteSenderGone()
{
    m_senderGone = true;
    resumeLater();
}

void SignalWait::noteLimit()
{
    if (m_deadline.hasExpired())
        resumeLater();
    else
        startLimit();
}

bool SignalWait::isReady(QDeadlineTimer deadline) const
{
    return m_pending || m_senderGone || deadline.hasExpired();
}

void SignalWait::suspend(std::coroutine_handle<> waiting, QDeadlineTimer deadline)
{
    Q_ASSERT(!m_waiting);
    m_waiting = waiting;
    m_deadline = deadline;
    if (!deadline.isForever())
        startLimit();
}

// QTimer counts in int milliseconds; a longer limit is waited for in steps.
void SignalWait::startLimit()
{
    const qint64 left = std::clamp<qint64>(m_deadline.remainingTime(), 0, std::numeric_limits<int>::max());
    m_limit.start(std::chrono::milliseconds(left));
}

// The coroutine goes on from the event loop, through the wait's own object:
// a resumption still queued when the wait is destroyed is dropped with it.
void SignalWait::resumeLater()
{
    if (!m_waiting || m_resumeQueued)
        return;
    m_resumeQueued = true;
    m_limit.stop();
    QMetaObject::invokeMethod(
        &m_receiver,
        [this] {
            m_resumeQueued = false;
            std::exchange(m_waiting, {}).resume();
        },
        Qt::QueuedConnection);
}

SignalWait::End SignalWait::take()
{
    m_limit.stop();
    if (m_pending) {
        m_pending = false;
        return End::signalled;
    }
    return m_senderGone ? End::senderGone : End::timedOut;
}
