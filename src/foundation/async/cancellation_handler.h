#pragma once

// withCancellationHandler(operation, onCancel): runs `operation` as a child of the current task;
// if the task is cancelled meanwhile, `onCancel` runs at that moment, on the thread that called
// cancel(), possibly while the operation runs elsewhere; if the task is already cancelled, it runs
// at once. It runs at most once, and may still be running on the cancelling thread when the
// operation finishes. Keep it short and thread-safe: typically it stops a callback-based
// operation, which then resumes its continuation with an error.

#include "foundation/async/cancellation.h"
#include "foundation/async/task.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace zelmar {

namespace detail {

template <typename T> Task<T> runWithCancellationHandler(Task<T> operation, std::function<void()> onCancel) {
    const CancellationRegistration registration(std::move(onCancel));
    if constexpr (std::is_void_v<T>) {
        co_await std::move(operation);
    } else {
        co_return co_await std::move(operation);
    }
}

} // namespace detail

template <typename T, typename Handler> Task<T> withCancellationHandler(Task<T> operation, Handler&& onCancel) {
    static_assert(detail::isSafeInCoAwait<Handler>,
                  "Name a lambda with captures before the co_await: GCC 12 destroys it twice (README.md)");
    return detail::runWithCancellationHandler<T>(std::move(operation), std::function<void()>(onCancel));
}

} // namespace zelmar
