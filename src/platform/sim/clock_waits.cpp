#include "platform/sim/clock_waits.h"

#include "foundation/async/executors/main_thread.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace zelmar::platform::sim {

namespace {

// Where a wait's timer fires: its only job sets the waiter's flag, so it runs where the clock
// fires it rather than on a queue nobody drains.
class WakeLine final : public Executor {
public:
    void post(Job job) override { job(); }
    bool isCurrent() const override { return false; }
    const std::string& name() const override { return name_; }

private:
    std::string name_ = "Simulated Waits";
};

struct Waiter {
    std::mutex mutex;
    std::condition_variable woken;
    bool fired = false;
};

} // namespace

void ClockWaits::waitUntil(Instant deadline) {
    if (onMainThread() || clock_.now() >= deadline) {
        return;
    }
    static WakeLine line;
    auto waiter = std::make_shared<Waiter>();
    Timer timer = clock_.schedule(deadline, line, [waiter] {
        const std::lock_guard lock(waiter->mutex);
        waiter->fired = true;
        waiter->woken.notify_all();
    });
    // Counted only once the timer is set: a test that advances the clock as soon as it sees a
    // waiter would otherwise pass the deadline before the timer exists, and the wait never ends.
    ++waiting_;
    {
        std::unique_lock lock(waiter->mutex);
        waiter->woken.wait(lock, [&] { return waiter->fired; });
    }
    --waiting_;
}

} // namespace zelmar::platform::sim
