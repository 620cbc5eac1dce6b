#pragma once

// Bridging callbacks into tasks:
//
//     int value = co_await withCheckedContinuation<int>([&](Continuation<int> continuation) {
//         legacyApi.fetch([continuation](int result) { continuation.resume(result); });
//     });
//
// - The function runs synchronously while the task suspends; it hands the continuation to whatever
//   will call back. The task continues on its own executor in a later turn, whichever thread
//   resumes the continuation.
// - A continuation must be resumed exactly once. A second resume is a fault and is ignored. When
//   the last copy is dropped without a resume, the task could never continue: that is a fault too,
//   and the task's frame is destroyed, so its awaiters see it cancelled.
// - Cancelling the task does not resume the continuation; pair it with withCancellationHandler
//   when the callback side can be stopped.
// - ThrowingContinuation can also resume by throwing: an exception, or the error of an Expected.

#include "foundation/async/async_fault.h"
#include "foundation/async/task.h"
#include "foundation/async/task_frame.h"
#include "foundation/expected.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace zelmar {

namespace detail {

void reportContinuationResumedTwice();
void reportContinuationDropped();

template <typename T> class ContinuationState {
public:
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

    void setResumption(Resumption resumption) { resumption_.emplace(std::move(resumption)); }

    void resume(Stored value) {
        complete([&] { value_.emplace(std::move(value)); });
    }
    void resumeThrowing(std::exception_ptr error) {
        complete([&] { error_ = std::move(error); });
    }

    // The last copy of the continuation is gone.
    void dropped() {
        std::optional<Resumption> abandoned;
        {
            std::lock_guard lock(mutex_);
            if (resumed_) {
                return;
            }
            resumed_ = true;
            abandoned = std::move(resumption_);
            resumption_.reset();
        }
        reportContinuationDropped();
    }

    T result() {
        std::lock_guard lock(mutex_);
        if (error_) {
            std::rethrow_exception(error_);
        }
        if constexpr (!std::is_void_v<T>) {
            return std::move(*value_);
        }
    }

private:
    template <typename Store> void complete(Store&& store) {
        std::optional<Resumption> resumption;
        {
            std::lock_guard lock(mutex_);
            if (!resumed_) {
                resumed_ = true;
                store();
                resumption = std::move(resumption_);
                resumption_.reset();
            }
        }
        if (!resumption) {
            reportContinuationResumedTwice();
            return;
        }
        std::move(*resumption).post();
    }

    std::mutex mutex_;
    bool resumed_ = false;
    std::optional<Resumption> resumption_;
    std::optional<Stored> value_;
    std::exception_ptr error_;
};

// Shared by the copies of one continuation; its end means the last copy is gone.
template <typename T> struct ContinuationToken {
    explicit ContinuationToken(std::shared_ptr<ContinuationState<T>> state) : state(std::move(state)) {}
    ContinuationToken(const ContinuationToken&) = delete;
    ContinuationToken& operator=(const ContinuationToken&) = delete;
    ~ContinuationToken() { state->dropped(); }

    std::shared_ptr<ContinuationState<T>> state;
};

template <typename T> class ContinuationBase {
public:
    explicit ContinuationBase(std::shared_ptr<ContinuationState<T>> state)
        : token_(std::make_shared<ContinuationToken<T>>(std::move(state))) {}

    template <typename U = T>
    requires(!std::is_void_v<U>) void resume(U value) const { token_->state->resume(std::move(value)); }
    void resume() const requires std::is_void_v<T> { token_->state->resume(true); }

protected:
    std::shared_ptr<ContinuationToken<T>> token_;
};

} // namespace detail

template <typename T> class Continuation : public detail::ContinuationBase<T> {
public:
    using detail::ContinuationBase<T>::ContinuationBase;
};

template <typename T> class ThrowingContinuation : public detail::ContinuationBase<T> {
public:
    using detail::ContinuationBase<T>::ContinuationBase;
    using detail::ContinuationBase<T>::resume;

    void resumeThrowing(std::exception_ptr error) const { this->token_->state->resumeThrowing(std::move(error)); }
    template <typename E> void resumeThrowing(E error) const {
        resumeThrowing(std::make_exception_ptr(std::move(error)));
    }
    // Resumes with the value, or throws the error into the task.
    template <typename E> void resume(Expected<T, E> result) const {
        if (result) {
            if constexpr (std::is_void_v<T>) {
                this->resume();
            } else {
                this->resume(std::move(*result));
            }
        } else {
            resumeThrowing(std::move(result).error());
        }
    }
};

namespace detail {

template <typename T, template <typename> class C, typename Fn> class ContinuationAwaiter {
public:
    template <typename F> explicit ContinuationAwaiter(F&& fn) : fn_(std::forward<F>(fn)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        state_->setResumption(Resumption::ofCurrent(handle));
        // The task may resume, and this awaiter vanish, while `fn` still runs: keep it on the stack.
        Fn fn = std::move(fn_);
        std::shared_ptr<ContinuationState<T>> state = state_;
        fn(C<T>(std::move(state)));
    }
    T await_resume() { return state_->result(); }

private:
    Fn fn_;
    std::shared_ptr<ContinuationState<T>> state_ = std::make_shared<ContinuationState<T>>();
};

} // namespace detail

template <typename T, typename Fn> auto withCheckedContinuation(Fn&& fn) {
    static_assert(detail::isSafeInCoAwait<Fn>,
                  "Name a lambda with captures before the co_await: GCC 12 destroys it twice (README.md)");
    return detail::ContinuationAwaiter<T, Continuation, std::remove_cvref_t<Fn>>(std::forward<Fn>(fn));
}

template <typename T, typename Fn> auto withCheckedThrowingContinuation(Fn&& fn) {
    static_assert(detail::isSafeInCoAwait<Fn>,
                  "Name a lambda with captures before the co_await: GCC 12 destroys it twice (README.md)");
    return detail::ContinuationAwaiter<T, ThrowingContinuation, std::remove_cvref_t<Fn>>(std::forward<Fn>(fn));
}

} // namespace zelmar
