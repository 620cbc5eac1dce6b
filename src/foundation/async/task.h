#pragma once

// Task<T>: a lazy coroutine that produces a T (or throws). Nothing runs when a Task is created; it
// starts when it is awaited by another task (`co_await std::move(task)`, or `co_await f()`), or when
// it is spawned on an executor (spawn.h). Destroying a Task that never started destroys its frame.
//
// - A Task awaited directly runs as a child of the awaiting task: it starts inline, shares the
//   awaiting task's cancellation, and hands back its result or rethrows its exception.
// - Every await resumes on the executor that was running when the awaiting coroutine suspended:
//   when a child moved elsewhere with `co_await resumeOn(other)`, the parent still continues on its
//   own executor once the child returns. `co_await resumeOn(executor)` is the one explicit move.
// - Coroutine rules (see README.md): parameters by value, never a capturing lambda as a coroutine,
//   references only to executors and clocks, which outlive every task that uses them.

#include "foundation/async/cancellation.h"
#include "foundation/async/executors/current_executor.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task_frame.h"

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace zelmar {

template <typename T = void> class Task;

namespace detail {

// GCC 12 destroys a brace-initialised temporary (a lambda with captures, an aggregate `T{...}`)
// a second time, at a wrong address, when it lives across the suspension of a co_await in the
// same full expression. Awaitables that take a callable therefore accept an inline lambda only
// when destroying it does nothing (it captures by reference or trivially); otherwise the caller
// names it first. See README.md.
template <typename F>
inline constexpr bool isSafeInCoAwait =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;

class TaskPromiseBase {
public:
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept {
            return self.promise().continueAwaiter();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() noexcept { exception_ = std::current_exception(); }

    void setAwaiter(std::coroutine_handle<> awaiter, Executor* executor) {
        awaiter_ = awaiter;
        awaiterExecutor_ = executor;
    }

protected:
    void rethrowIfFailed() {
        if (exception_) {
            std::rethrow_exception(exception_);
        }
    }

private:
    // Hands control back to the awaiting coroutine: inline when still on its executor, else by
    // queueing it there.
    std::coroutine_handle<> continueAwaiter() noexcept;

    std::coroutine_handle<> awaiter_;
    Executor* awaiterExecutor_ = nullptr;
    std::exception_ptr exception_;
};

template <typename T> class TaskPromise : public TaskPromiseBase {
public:
    Task<T> get_return_object() noexcept;

    template <typename U>
    requires std::is_convertible_v<U&&, T>
    void return_value(U&& value) { value_.emplace(std::forward<U>(value)); }

    T result() {
        rethrowIfFailed();
        return std::move(*value_);
    }

private:
    std::optional<T> value_;
};

// Awaits `task` without hopping back when it ends on another executor; for the outermost frame of
// a spawned task, which only publishes the result.
template <typename T> typename Task<T>::Awaiter awaitWherever(Task<T>& task) noexcept;

template <> class TaskPromise<void> : public TaskPromiseBase {
public:
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void result() { rethrowIfFailed(); }
};

} // namespace detail

template <typename T> class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    // Whether the task running on this thread has been cancelled (Swift's Task.isCancelled).
    static bool currentIsCancelled() { return currentTaskIsCancelled(); }

    struct Awaiter {
        Handle handle;
        // Null for an awaiter that continues wherever the task ends.
        Executor* home = CurrentExecutor::get();
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
            handle.promise().setAwaiter(awaiting, home);
            return handle;
        }
        T await_resume() { return handle.promise().result(); }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

private:
    friend promise_type;
    template <typename U> friend typename Task<U>::Awaiter detail::awaitWherever(Task<U>& task) noexcept;
    explicit Task(Handle handle) noexcept : handle_(handle) {}

    void reset() noexcept {
        if (handle_) {
            std::exchange(handle_, nullptr).destroy();
        }
    }

    Handle handle_;
};

namespace detail {

template <typename T> Task<T> TaskPromise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

template <typename T> typename Task<T>::Awaiter awaitWherever(Task<T>& task) noexcept {
    return typename Task<T>::Awaiter{task.handle_, nullptr};
}

} // namespace detail

// Moves the awaiting task onto `executor`: it continues in a later turn there, and stays there for
// its following awaits. Pass an executor that outlives the task.
struct ResumeOn {
    Executor& executor;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        detail::Resumption::ofCurrentOn(handle, executor).post();
    }
    void await_resume() const noexcept {}
};
inline ResumeOn resumeOn(Executor& executor) {
    return ResumeOn{executor};
}

} // namespace zelmar
