#pragma once

// spawn(executor, task) starts `task` as a new unstructured task (Swift's `Task { }`) and returns
// its TaskHandle.
//
// - The first step is queued on `executor`, never run inline, so the caller's turn finishes first:
//   whatever the caller changes before it suspends is seen by the new task when it starts.
// - The task runs whether or not anyone keeps the handle. Dropping every handle detaches it; it
//   is not cancelled (fire and forget).
// - `co_await handle` joins the task: any number of tasks may await one handle, each gets a copy
//   of the same result (or the same exception), and each continues on its own executor. An
//   exception that nobody ever takes from the handle (other than a cancellation) is reported as an
//   async fault, naming where the task was spawned, once the last handle is gone. A task that
//   never finishes because its frame was destroyed (its executor stopped, or it waited on a
//   continuation that was dropped) counts as cancelled: awaiters get CancellationError.
// - `cancel()` cancels the task and the child tasks it awaits; it does not wait for it to end.
// - Handles are cheap shared references and may be used from any thread.

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/source_location.h"
#include "foundation/async/task.h"
#include "foundation/async/task_frame.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelmar {

namespace detail {

// What a spawned task's handles share: its cancellation, its outcome and who waits for it.
class SpawnStateBase {
public:
    SpawnStateBase(TaskPriority priority, SourceLocation origin)
        : context_(std::make_shared<TaskContext>(priority)), origin_(origin) {}
    SpawnStateBase(const SpawnStateBase&) = delete;
    SpawnStateBase& operator=(const SpawnStateBase&) = delete;

    const std::shared_ptr<TaskContext>& context() const { return context_; }
    bool isFinished() const;

    // Queues `awaiter` for the outcome; false when the task has finished already.
    bool addAwaiter(Resumption awaiter);

protected:
    ~SpawnStateBase() = default;
    // Reports `error` as the exception of a task nobody awaited, unless it is a cancellation.
    void reportUnobserved(const std::exception_ptr& error) const noexcept;
    // Runs `store` under the lock unless the task has finished, then wakes the awaiters.
    template <typename Store> void finish(Store&& store) {
        std::vector<Resumption> awaiters;
        {
            std::lock_guard lock(mutex_);
            if (finished_) {
                return;
            }
            store();
            finished_ = true;
            awaiters.swap(awaiters_);
        }
        for (auto& awaiter : awaiters) {
            std::move(awaiter).post();
        }
    }

    mutable std::mutex mutex_;

private:
    std::shared_ptr<TaskContext> context_;
    SourceLocation origin_;
    bool finished_ = false;
    std::vector<Resumption> awaiters_;
};

template <typename T> class SpawnState final : public SpawnStateBase {
public:
    using SpawnStateBase::SpawnStateBase;
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    SpawnState(const SpawnState&) = delete;
    SpawnState& operator=(const SpawnState&) = delete;
    ~SpawnState() {
        if (error_ && !observed_) {
            reportUnobserved(error_);
        }
    }

    void succeed(Stored value) {
        finish([&] { value_.emplace(std::move(value)); });
    }
    void fail(std::exception_ptr error) {
        finish([&] { error_ = std::move(error); });
    }
    void abandon() {
        finish([&] { error_ = std::make_exception_ptr(CancellationError()); });
    }

    T result() const {
        std::lock_guard lock(mutex_);
        observed_ = true;
        if (error_) {
            std::rethrow_exception(error_);
        }
        if constexpr (!std::is_void_v<T>) {
            return *value_;
        }
    }

private:
    std::optional<Stored> value_;
    std::exception_ptr error_;
    mutable bool observed_ = false;
};

// The outermost coroutine of a spawned task. It frees its own frame when done.
class RootTask {
public:
    struct promise_type {
        TaskFrameOwner* owner = nullptr;
        RootTask get_return_object() noexcept {
            return RootTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            TaskFrameOwner* owner;
            bool await_ready() const noexcept {
                owner->markFinished();
                return true;
            }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return FinalAwaiter{owner}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };

    explicit RootTask(std::coroutine_handle<promise_type> handle) : handle(handle) {}
    std::coroutine_handle<promise_type> handle;
};

// Queues the first step of `root` on `executor`; from then on the frame owns itself.
void startRoot(Executor& executor, RootTask root, std::shared_ptr<TaskContext> context);

// Fails the task's handles with CancellationError when its frame is destroyed before it finished,
// also before it started. It is a parameter of the frame, so it exists from the frame's creation.
template <typename T> class AbandonGuard {
public:
    explicit AbandonGuard(std::shared_ptr<SpawnState<T>> state) : state_(std::move(state)) {}
    AbandonGuard(AbandonGuard&& other) noexcept = default;
    AbandonGuard& operator=(AbandonGuard&&) = delete;
    ~AbandonGuard() {
        if (state_) {
            state_->abandon();
        }
    }
    SpawnState<T>& state() const { return *state_; }

private:
    std::shared_ptr<SpawnState<T>> state_;
};

template <typename T> RootTask runSpawned(AbandonGuard<T> guard, Task<T> task) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await awaitWherever(task);
            guard.state().succeed(true);
        } else {
            guard.state().succeed(co_await awaitWherever(task));
        }
    } catch (...) {
        guard.state().fail(std::current_exception());
    }
}

} // namespace detail

template <typename T = void> class TaskHandle {
public:
    TaskHandle() = default;

    explicit operator bool() const { return state_ != nullptr; }
    void cancel() const {
        if (state_) {
            state_->context()->cancel();
        }
    }
    bool isCancelled() const { return state_ && state_->context()->isCancelled(); }
    bool isFinished() const { return state_ && state_->isFinished(); }
    TaskPriority priority() const { return state_ ? state_->context()->priority() : TaskPriority::medium; }
    // Whether the calling code runs inside this task (or a child task it awaits).
    bool isCurrentTask() const { return state_ && state_->context() == detail::currentTaskContext(); }

    bool operator==(const TaskHandle& other) const { return state_ == other.state_; }

    struct Awaiter {
        std::shared_ptr<detail::SpawnState<T>> state;
        bool await_ready() const { return state->isFinished(); }
        bool await_suspend(std::coroutine_handle<> awaiting) {
            return state->addAwaiter(detail::Resumption::ofCurrent(awaiting));
        }
        T await_resume() const { return state->result(); }
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    template <typename U> friend TaskHandle<U> spawn(Executor&, Task<U>, TaskPriority, SourceLocation);
    explicit TaskHandle(std::shared_ptr<detail::SpawnState<T>> state) : state_(std::move(state)) {}

    std::shared_ptr<detail::SpawnState<T>> state_;
};

template <typename T>
TaskHandle<T> spawn(Executor& executor, Task<T> task, TaskPriority priority = TaskPriority::medium,
                    SourceLocation origin = SourceLocation::current()) {
    auto state = std::make_shared<detail::SpawnState<T>>(priority, origin);
    detail::startRoot(executor, detail::runSpawned<T>(detail::AbandonGuard<T>(state), std::move(task)),
                      state->context());
    return TaskHandle<T>(std::move(state));
}

} // namespace zelmar
