#pragma once

// The pending timers of one timeline of a clock, in deadline order and scheduling order within a
// deadline. Each entry carries the sequence number its clock gave it, so that a clock with two
// timelines can fire what both have due in one order (`fireInOrder`).
// Not thread-safe: the clock guards it with its own lock, and fires what it takes out only after
// releasing that lock.

#include "foundation/async/clocks/clock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace zelmar::detail {

// A timer taken out of its queue: when it was due on the uptime timeline, and its place in the
// scheduling order of its clock.
struct DueTimer {
    Instant deadline;
    std::uint64_t sequence = 0;
    std::shared_ptr<TimerEntry> entry;
};

template <typename TimePoint> class TimerQueue {
public:
    Timer add(TimePoint deadline, std::uint64_t sequence, Executor& executor, Job job);

    std::optional<TimePoint> nextDeadline();
    // Takes out every entry due at or before `time`, in firing order; their deadlines are given on
    // the uptime timeline, shifted back by `toUptime` (continuous time minus uptime).
    std::vector<DueTimer> takeDue(TimePoint time, Duration toUptime = Duration::zero());
    // Takes out everything, for a clock that is going away.
    std::vector<std::shared_ptr<TimerEntry>> takeAll();
    std::size_t pendingCount() const;

private:
    void dropCancelled();

    static constexpr std::size_t kMinimumSweep = 64;

    std::multimap<TimePoint, std::pair<std::uint64_t, std::shared_ptr<TimerEntry>>> entries_;
    std::size_t sweepAt_ = kMinimumSweep;
};

extern template class TimerQueue<Instant>;
extern template class TimerQueue<ContinuousInstant>;

// Fires the timers of both timelines in deadline order, and in scheduling order within a deadline;
// a real clock's waiting thread offers each job to its executor to run there (`fireHere`).
enum class Firing { post, offerHere };
void fireInOrder(std::vector<DueTimer> uptime, std::vector<DueTimer> continuous, Firing firing = Firing::post);

// For a clock that is going away: takes every timer of both timelines out under `mutex`, then
// cancels them after releasing it.
void cancelAll(std::mutex& mutex, TimerQueue<Instant>& uptime, TimerQueue<ContinuousInstant>& continuous);

} // namespace zelmar::detail
