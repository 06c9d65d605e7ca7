#pragma once

#include "backend/Settled.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <type_traits>

// Runs a coroutine to its end in a nested event loop, as QCoro::waitFor()
// does, but hands its exception on: waitFor() alone never returns when the
// coroutine throws.
template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    Settled<T> outcome = QCoro::waitFor(settled(std::move(task)));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}
