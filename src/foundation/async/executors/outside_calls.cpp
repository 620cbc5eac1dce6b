#include "foundation/async/executors/outside_calls.h"

#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/async/executors/job_barrier.h"
#include "foundation/logging/loggers.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <pthread.h>

namespace zelmar {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Set on an outside call's thread while it runs the call, and within an `InPlaceOutsideCalls`.
thread_local bool callsInPlace = false;

// What the caller and its call decide together, under the calls' lock: either the caller took the
// answer, or it gave up and the call's end goes to its late handler.
struct CallState {
    bool returned = false;
    bool givenUp = false;
};

// The state of the outside call this thread runs, if any.
thread_local const CallState* runningCall = nullptr;

// Set in a child forked from this process, which has none of its threads: the calls handed to them
// would wait for ever, so the child makes its calls in place.
std::atomic<bool> forkedChild = false;
const int forkWatched = ::pthread_atfork(nullptr, nullptr, [] { forkedChild = true; });

// Enough for the calls that may hang at once (one per folder a user could name) without making a
// thread for each of a burst of reads; past it, calls wait in line, and their deadlines count.
constexpr std::size_t kConcurrentCalls = 64;

class OutsideCalls {
public:
    static OutsideCalls& shared() {
        // Never destroyed, nor its queue stopped: a call that hangs may still return while static
        // objects are destroyed, and the end of the program must not wait for it.
        static auto* calls = new OutsideCalls;
        return *calls;
    }

    bool run(std::function<void()> call, std::chrono::milliseconds within, std::function<void()> late) {
        // A call made by an outside call is waited for by that one's deadline already.
        if (callsInPlace || forkedChild) {
            call();
            return true;
        }
        handedOver_.fetch_add(1, std::memory_order_relaxed);
        const SteadyClock::time_point started = SteadyClock::now();
        auto state = std::make_shared<CallState>();
        queue_.post([this, state, call = std::move(call), late = std::move(late)]() mutable {
            // Told also when the call throws: its caller then has no answer at once rather than at
            // its deadline. A call that throws failed as an outside read may fail, not as a fault
            // of the program, so it is logged and not handed to the job's barrier.
            struct Told {
                OutsideCalls& calls;
                const std::shared_ptr<CallState>& state;
                std::function<void()>& late;
                ~Told() {
                    callsInPlace = false;
                    runningCall = nullptr;
                    bool givenUp = false;
                    {
                        const std::lock_guard lock(calls.mutex_);
                        state->returned = true;
                        givenUp = state->givenUp;
                        calls.changed_.notify_all();
                    }
                    if (givenUp && late) {
                        calls.runLate(late);
                    }
                }
            } told{*this, state, late};
            callsInPlace = true;
            runningCall = state.get();
            try {
                call();
            } catch (...) {
                Loggers::app.error("An outside call failed: %{public}s", describeCurrentException());
            }
            call = nullptr;
        });
        std::unique_lock lock(mutex_);
        while (!state->returned) {
            SteadyClock::time_point deadline = started + within;
            if (quittingScopes_ > 0) {
                deadline = std::min(deadline, std::max(started, quittingSince_) + kQuittingWait);
            }
            if (SteadyClock::now() >= deadline) {
                state->givenUp = true;
                break;
            }
            changed_.wait_until(lock, deadline);
        }
        return state->returned;
    }

    std::uint64_t handedOver() const { return handedOver_.load(std::memory_order_relaxed); }

    bool givenUp(const CallState& state) {
        const std::lock_guard lock(mutex_);
        return state.givenUp;
    }

    void beginQuitting() {
        const std::lock_guard lock(mutex_);
        if (quittingScopes_++ == 0) {
            quittingSince_ = SteadyClock::now();
        }
        changed_.notify_all();
    }

    void endQuitting() {
        const std::lock_guard lock(mutex_);
        --quittingScopes_;
    }

private:
    // A late handler that throws has nobody to tell but the log.
    static void runLate(std::function<void()>& late) {
        try {
            late();
        } catch (...) {
            Loggers::app.error("An outside call's late answer failed: %{public}s", describeCurrentException());
        }
    }

    ConcurrentQueue queue_{"co.orvento.Zelmar.outside-calls", kConcurrentCalls, QualityOfService::userInitiated};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<std::uint64_t> handedOver_ = 0;
    int quittingScopes_ = 0;
    SteadyClock::time_point quittingSince_;
};

} // namespace

namespace detail {

bool runOutsideCall(std::function<void()> call, std::chrono::milliseconds within, std::function<void()> late) {
    return OutsideCalls::shared().run(std::move(call), within, std::move(late));
}

} // namespace detail

std::uint64_t outsideCallsHandedOver() {
    return OutsideCalls::shared().handedOver();
}

bool outsideCallGivenUp() {
    return runningCall != nullptr && OutsideCalls::shared().givenUp(*runningCall);
}

InPlaceOutsideCalls::InPlaceOutsideCalls() : before_(std::exchange(callsInPlace, true)) {}

InPlaceOutsideCalls::~InPlaceOutsideCalls() {
    callsInPlace = before_;
}

QuittingScope::QuittingScope() {
    OutsideCalls::shared().beginQuitting();
}

QuittingScope::~QuittingScope() {
    OutsideCalls::shared().endQuitting();
}

} // namespace zelmar
