#pragma once

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

// A coroutine's wait for a signal, with or without a time limit. The wait
// listens from the moment it is made until it is destroyed, through an
// object of its own: an emission, the limit and the sender's end reach the
// waiting coroutine only while the wait exists, and whatever is still queued
// for it when it goes (a second emission in the same turn, an emission in
// the turn of the limit) goes with it. So a wait made in the coroutine's
// frame can never resume a frame that has ended.
//
// It resumes the coroutine from the event loop, never inside the emission,
// so the sender's own code has returned when the coroutine goes on.
//
//     SignalWait changed(info, &QNetworkInformation::reachabilityChanged);
//     while (!usable(info->reachability()) && !deadline.hasExpired())
//         co_await changed.next(deadline);
//
// `next` takes the emissions since the last wait ended (or since the wait
// was made): it is ready at once when one came meanwhile, so a loop that
// checks its condition between waits misses none. Sender and wait live on
// the coroutine's thread.
class SignalWait final
{
public:
    enum class End {
        signalled,  // an emission came
        timedOut,   // the limit passed first
        senderGone, // the sender was destroyed (or was none to begin with)
    };

    template <typename Sender, typename Signal>
    SignalWait(const Sender* sender, Signal signal) : SignalWait(static_cast<const QObject*>(sender))
    {
        if (sender)
            QObject::connect(sender, signal, &m_receiver, [this] { noteEmission(); });
    }

    // `keep` is called inside each emission, with the signal's arguments,
    // while the wait exists; for signals whose value the waiter needs.
    template <typename Sender, typename Signal, typename Keep>
    SignalWait(const Sender* sender, Signal signal, Keep keep)
        : SignalWait(static_cast<const QObject*>(sender))
    {
        if (!sender)
            return;
        QObject::connect(sender, signal, &m_receiver, std::move(keep));
        QObject::connect(sender, signal, &m_receiver, [this] { noteEmission(); });
    }

    ~SignalWait() = default;
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;

    class Awaiter
    {
    public:
        bool await_ready() const noexcept { return m_wait.isReady(m_deadline); }
        void await_suspend(std::coroutine_handle<> waiting) { m_wait.suspend(waiting, m_deadline); }
        End await_resume() { return m_wait.take(); }

    private:
        friend class SignalWait;
        Awaiter(SignalWait& wait, QDeadlineTimer deadline) : m_wait(wait), m_deadline(deadline) {}

        SignalWait& m_wait;
        QDeadlineTimer m_deadline;
    };

    // Waits for an emission not yet taken, until `deadline` (by default for ever).
    Awaiter next(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever))
    {
        return {*this, deadline};
    }
    template <typename Rep, typename Period>
    Awaiter next(std::chrono::duration<Rep, Period> limit)
    {
        return {*this, QDeadlineTimer(limit)};
    }

    // Whether an emission came that no `next` has taken yet.
    bool hasPending() const { return m_pending; }

private:
    explicit SignalWait(const QObject* sender);

    void noteEmission();
    void noteSenderGone();
    void noteLimit();
    bool isReady(QDeadlineTimer deadline) const;
    void suspend(std::coroutine_handle<> waiting, QDeadlineTimer deadline);
    void startLimit();
    void resumeLater();
    End take();

    QObject m_receiver; // every connection and queued call of the wait ends with it
    QTimer m_limit;
    QDeadlineTimer m_deadline;
    std::coroutine_handle<> m_waiting;
    bool m_pending = false;
    bool m_senderGone = false;
    bool m_resumeQueued = false;
};
