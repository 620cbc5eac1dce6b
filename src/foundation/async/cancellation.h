#pragma once

// Cancellation of tasks. Cancelling is cooperative, as with Swift tasks: `cancel()` only sets a
// flag and runs the registered cancellation handlers; the task notices it at `checkCancellation()`,
// in `sleepUntil`, or by asking `currentTaskIsCancelled()`, and ends by throwing CancellationError.
// A cancelled task that never looks runs to its end.
//
// A task awaited directly (`co_await someTask()`) runs as a child of the awaiting task and shares
// its cancellation. Spawned tasks are unstructured and have their own; awaiting one's handle does
// not pass the awaiting task's cancellation on.

#include "foundation/error.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zelmar {

// Raised by cancellation points. `error()` gives the same as zelmar::Error::cancelled(), for code
// that turns failures into Error values.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override;
    Error error() const { return Error::cancelled(); }
};

// Whether the exception is a CancellationError.
bool isCancellation(const std::exception_ptr& error);

// Throws CancellationError when the task running on this thread has been cancelled.
void checkCancellation();

// Whether the task running on this thread has been cancelled; false outside any task.
bool currentTaskIsCancelled();

// Recorded on each task and otherwise ignored: every executor runs its jobs in order.
enum class TaskPriority : std::uint8_t {
    background = 9,
    utility = 17,
    low = 17,
    medium = 21,
    high = 25,
    userInitiated = 25,
};

namespace detail {

// The cancellation state one spawned task shares with all the child tasks it awaits.
class TaskContext {
public:
    using HandlerId = std::uint64_t;

    explicit TaskContext(TaskPriority priority) : priority_(priority) {}
    TaskContext(const TaskContext&) = delete;
    TaskContext& operator=(const TaskContext&) = delete;

    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    TaskPriority priority() const { return priority_; }

    // Sets the flag and runs every registered handler once, on the calling thread. Idempotent.
    void cancel();

    // Registers a handler for cancel(). When already cancelled, runs it at once and returns 0.
    HandlerId addCancellationHandler(std::function<void()> handler);
    // Forgets a handler; it may still be running on another thread when this returns.
    void removeCancellationHandler(HandlerId id);

private:
    std::atomic<bool> cancelled_{false};
    TaskPriority priority_;
    std::mutex mutex_;
    HandlerId nextId_ = 1;
    std::vector<std::pair<HandlerId, std::function<void()>>> handlers_;
};

// The context of the task running on this thread, or null outside any task.
std::shared_ptr<TaskContext> currentTaskContext();

// A cancellation handler registered with the current task for as long as this object lives.
class CancellationRegistration {
public:
    explicit CancellationRegistration(std::function<void()> handler);
    ~CancellationRegistration();
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;

private:
    std::shared_ptr<TaskContext> context_;
    TaskContext::HandlerId id_ = 0;
};

} // namespace detail
} // namespace zelmar
