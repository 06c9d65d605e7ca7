#pragma once

#include <QTimer>

#include <chrono>
#include <coroutine>

// The pause of the safety poll between two checks. Cancelling ends the
// pause at once, in the same call, so the poll ends without waiting out its
// interval or for the event loop to run again.
class SafetyPoll
{
public:
    SafetyPoll();

    // Awaited by the poll: resumes after the interval, or at once when cancelled.
    class Pause
    {
    public:
        explicit Pause(SafetyPoll& poll) : m_poll(poll) {}
        bool await_ready() const { return m_poll.m_cancelled; }
        void await_suspend(std::coroutine_handle<> waiting) { m_poll.m_waiting = waiting; }
        void await_resume() const {}

    private:
        SafetyPoll& m_poll;
    };

    Pause pause(std::chrono::milliseconds interval);
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    void resumeWaiting();

    QTimer m_pause;
    std::coroutine_handle<> m_waiting;
    bool m_cancelled = false;
};
