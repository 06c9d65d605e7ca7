#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// The end of a task: its value (none for a task without one) or what it
// threw. Lets a caller start several reads at once and wait for every one of
// them, whichever fails.
template <typename T>
struct Settled
{
    std::optional<T> value;
    std::exception_ptr error;
};

template <>
struct Settled<void>
{
    std::exception_ptr error;
};

// Starts `task` (coroutines run eagerly up to their first wait) and settles it.
template <typename T>
QCoro::Task<Settled<T>> settled(QCoro::Task<T> task)
{
    Settled<T> outcome;
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}
