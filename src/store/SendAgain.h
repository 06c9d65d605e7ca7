#pragma once

#include "store/CheckedInsert.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Requests that are harmless to send again (a read, an update that holds its
// own condition), sent again when no answer came as CheckedInsert sends an
// insert again: after a pause that grows up to the patience's longest, until
// the patience is spent. One lives in the frame of the operation that sends,
// and its patience counts for all the requests it sends.
class SendAgain
{
public:
    // `waiting` is called once, when the first request is to be sent again.
    explicit SendAgain(CheckedInsert::Patience patience, std::function<void()> waiting = {});

    // After a request that failed with `error`: true, after the pause, when it
    // is to be sent again (no answer came, or it never left, and the patience
    // lasts); false when `error` stands.
    QCoro::Task<bool> after(std::exception_ptr error);

    // What `send` answers, sent again after each error that after() lets
    // through; throws the error that stands. `send` is a plain function that
    // answers the backend client's task, and lives in this frame.
    template <typename Send>
    std::invoke_result_t<Send&> untilAnswered(Send send)
    {
        for (;;) {
            std::exception_ptr error;
            try {
                co_return co_await send();
            } catch (...) {
                error = std::current_exception();
            }
            if (!co_await after(error))
                std::rethrow_exception(error);
        }
    }

private:
    QDeadlineTimer m_deadline;
    std::chrono::milliseconds m_pause;
    std::chrono::milliseconds m_longestPause;
    std::function<void()> m_waiting;
};
