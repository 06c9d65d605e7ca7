/*
 * Decides after a failed request whether to send it again, sleeping for a pause that doubles up to
 * a limit.
 */
#include "store/SendAgain.h"

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <utility>

SendAgain::SendAgain(CheckedInsert::Patience patience, std::function<void()> waiting)
    : m_deadline(patience.total)
    , m_pause(patience.firstPause)
    , m_longestPause(patience.longestPause)
    , m_waiting(std::move(waiting))
{}

QCoro::Task<bool> SendAgain::after(std::exception_ptr error)
{
    const bool unanswered = CheckedInsert::mayHaveArrived(error) || CheckedInsert::notSent(error);
    if (!unanswered || m_deadline.hasExpired())
        co_return false;
    // Exchanged for null, so the call runs once however many requests fail.
    if (m_waiting)
        std::exchange(m_waiting, nullptr)();
    // Cut to the time left: with 3 s left, a 4 s pause lasts 3 s.
    co_await QCoro::sleepFor(std::min(m_pause, std::chrono::milliseconds(m_deadline.remainingTime())));
    m_pause = std::min(m_pause * 2, m_longestPause);
    co_return true;
}
