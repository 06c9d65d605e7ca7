#pragma once

#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>

// The pause of the safety poll between two checks. Cancelling ends the
// pause at once, so the poll ends without waiting out its interval.
class SafetyPoll
{
public:
    SafetyPoll();

    QCoro::Task<void> pause(std::chrono::milliseconds interval);
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    QTimer m_pause;
    bool m_cancelled = false;
};
