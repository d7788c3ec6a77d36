#pragma once

#include "tests/support/Waiting.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace awaiting {
template<typename T>
struct Outcome
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool finished = false;
};

template<typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = true;
        } else {
            outcome->value = co_await task;
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->finished = true;
}
} // namespace awaiting

// Runs the event loop until the task has finished, for a test's own reads of a page. Returns the task's
// result or throws its error; throws std::runtime_error when it has not finished in time.
template<typename T>
T awaitTask(QCoro::Task<T> task, int timeoutMilliseconds = 20000)
{
    auto outcome = std::make_shared<awaiting::Outcome<T>>();
    awaiting::collect(std::move(task), outcome);
    if (!waitUntil([&] { return outcome->finished; }, timeoutMilliseconds))
        throw std::runtime_error("the task did not finish in time");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}
