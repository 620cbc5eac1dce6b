#pragma once

// The pending timers of one clock, in deadline order and scheduling order within a deadline.
// Not thread-safe: the clock guards it with its own lock, and fires what it takes out only after
// releasing that lock.

#include "foundation/async/clocks/clock.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar::detail {

class TimerQueue {
public:
    Timer add(Instant deadline, Executor& executor, Job job);

    std::optional<Instant> nextDeadline();
    // Takes out every entry due at or before `time`, in firing order.
    std::vector<std::shared_ptr<TimerEntry>> takeDue(Instant time);
    // Takes out everything, for a clock that is going away.
    std::vector<std::shared_ptr<TimerEntry>> takeAll();
    std::size_t pendingCount() const;

private:
    void dropCancelled();

    static constexpr std::size_t kMinimumSweep = 64;

    std::multimap<Instant, std::shared_ptr<TimerEntry>> entries_;
    std::size_t sweepAt_ = kMinimumSweep;
};

} // namespace zelmar::detail
