#include "foundation/async/clocks/sleep.h"

#include "foundation/async/task_frame.h"

#include <memory>
#include <mutex>
#include <optional>

namespace zelmar {
namespace {

// Wakes a sleeping task once: by its timer or by cancellation, whichever comes first. The timer
// job holds it strongly (the job is what keeps the sleeping task alive); the cancellation handler
// and the sleeper itself hold it weakly.
class Wake {
public:
    explicit Wake(detail::Resumption resumption) : resumption_(std::move(resumption)) {}

    // From the timer job, which runs on the sleeper's executor: resume right here.
    void fireHere() {
        if (auto resumption = take()) {
            std::move(*resumption).runHere();
        }
    }
    // From a cancellation handler, on any thread.
    void fireLater() {
        if (auto resumption = take()) {
            std::move(*resumption).post();
        }
    }

    // Called by the sleeper once it is awake: nothing may fire any more.
    void close() {
        Timer timer;
        std::shared_ptr<detail::TaskContext> context;
        detail::TaskContext::HandlerId handler = 0;
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            timer = std::move(timer_);
            context = std::move(context_);
            handler = handler_;
        }
        if (context) {
            context->removeCancellationHandler(handler);
        }
    }

    // Records what `close` undoes; undoes it at once when the sleeper is already awake.
    void arm(Timer timer, std::shared_ptr<detail::TaskContext> context, detail::TaskContext::HandlerId handler) {
        {
            std::lock_guard lock(mutex_);
            if (!closed_) {
                timer_ = std::move(timer);
                context_ = std::move(context);
                handler_ = handler;
                return;
            }
        }
        if (context) {
            context->removeCancellationHandler(handler);
        }
    }

private:
    std::optional<detail::Resumption> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(resumption_, std::nullopt);
    }

    std::mutex mutex_;
    std::optional<detail::Resumption> resumption_;
    bool closed_ = false;
    Timer timer_;
    std::shared_ptr<detail::TaskContext> context_;
    detail::TaskContext::HandlerId handler_ = 0;
};

// `Deadline`: an uptime or a continuous instant, each kept on its own timeline.
template <typename Deadline> class SleepAwaiter {
public:
    SleepAwaiter(Clock& clock, Deadline deadline) : clock_(clock), deadline_(deadline) {}

    bool await_ready() const { return currentTaskIsCancelled(); }

    void await_suspend(std::coroutine_handle<> handle) {
        auto resumption = detail::Resumption::ofCurrent(handle);
        Executor& executor = resumption.executor();
        auto context = detail::currentTaskContext();
        auto wake = std::make_shared<Wake>(std::move(resumption));
        wake_ = wake;
        // From here on the task may wake on another thread at any moment: only locals are used.
        Timer timer = clock_.schedule(deadline_, executor, [wake] { wake->fireHere(); });
        std::weak_ptr<Wake> weak = wake;
        const auto handler = context->addCancellationHandler([weak] {
            if (auto alive = weak.lock()) {
                alive->fireLater();
            }
        });
        wake->arm(std::move(timer), std::move(context), handler);
    }

    void await_resume() {
        if (auto wake = wake_.lock()) {
            wake->close();
        }
        checkCancellation();
    }

private:
    Clock& clock_;
    Deadline deadline_;
    std::weak_ptr<Wake> wake_;
};

} // namespace

Task<void> sleepUntil(Clock& clock, Instant deadline) {
    co_await SleepAwaiter<Instant>(clock, deadline);
}

Task<void> sleepUntil(Clock& clock, ContinuousInstant deadline) {
    co_await SleepAwaiter<ContinuousInstant>(clock, deadline);
}

Task<void> sleepFor(Clock& clock, Duration duration) {
    co_await SleepAwaiter<Instant>(clock, clock.now() + duration);
}

} // namespace zelmar
