#include "foundation/async/executors/outside_calls.h"

#include "foundation/async/executors/concurrent_queue.h"
#include "foundation/async/executors/job_barrier.h"
#include "foundation/logging/loggers.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace zelmar {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Set on an outside call's thread while it runs the call, and within an `InPlaceOutsideCalls`.
thread_local bool callsInPlace = false;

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

    bool run(std::function<void()> call, std::chrono::milliseconds within) {
        // A call made by an outside call is waited for by that one's deadline already.
        if (callsInPlace) {
            call();
            return true;
        }
        const SteadyClock::time_point started = SteadyClock::now();
        auto returned = std::make_shared<bool>(false);
        queue_.post([this, returned, call = std::move(call)]() mutable {
            // Told also when the call throws: its caller then has no answer at once rather than at
            // its deadline. A call that throws failed as an outside read may fail, not as a fault
            // of the program, so it is logged and not handed to the job's barrier.
            struct Told {
                OutsideCalls& calls;
                const std::shared_ptr<bool>& returned;
                ~Told() {
                    callsInPlace = false;
                    const std::lock_guard lock(calls.mutex_);
                    *returned = true;
                    calls.changed_.notify_all();
                }
            } told{*this, returned};
            callsInPlace = true;
            try {
                call();
            } catch (...) {
                Loggers::app.error("An outside call failed: %{public}s", describeCurrentException());
            }
            call = nullptr;
        });
        std::unique_lock lock(mutex_);
        while (!*returned) {
            SteadyClock::time_point deadline = started + within;
            if (quittingScopes_ > 0) {
                deadline = std::min(deadline, std::max(started, quittingSince_) + kQuittingWait);
            }
            if (SteadyClock::now() >= deadline) {
                break;
            }
            changed_.wait_until(lock, deadline);
        }
        return *returned;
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
    ConcurrentQueue queue_{"co.orvento.Zelmar.outside-calls", kConcurrentCalls, QualityOfService::userInitiated};
    std::mutex mutex_;
    std::condition_variable changed_;
    int quittingScopes_ = 0;
    SteadyClock::time_point quittingSince_;
};

} // namespace

namespace detail {

bool runOutsideCall(std::function<void()> call, std::chrono::milliseconds within) {
    return OutsideCalls::shared().run(std::move(call), within);
}

} // namespace detail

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
