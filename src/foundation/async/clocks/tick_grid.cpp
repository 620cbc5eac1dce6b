#include "foundation/async/clocks/tick_grid.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"

#include <algorithm>

namespace zelmar {

TickGrid::TickGrid(Duration step) : step_(std::max(step, Duration(1))) {}

ContinuousInstant TickGrid::firstDeadline(ContinuousInstant now, Duration interval) {
    const std::lock_guard lock(mutex_);
    return firstDeadlineLocked(now, interval);
}

ContinuousInstant TickGrid::firstDeadlineLocked(ContinuousInstant now, Duration interval) {
    if (!origin_) {
        origin_ = now + interval;
        return *origin_;
    }
    const ContinuousInstant earliest = now + interval - std::min(kSlack, interval / 2);
    const Duration since = earliest - *origin_;
    // The steps from the origin, rounded up, for instants before it too.
    auto steps = since / step_;
    if (since > steps * step_) {
        ++steps;
    }
    return *origin_ + steps * step_;
}

ContinuousInstant TickGrid::nextDeadline(ContinuousInstant previous, ContinuousInstant now, Duration interval) {
    const ContinuousInstant next = previous + interval;
    return next > now ? next : firstDeadline(now, interval);
}

ContinuousInstant TickGrid::lastDeadlineWithin(ContinuousInstant now, Duration within) {
    const std::lock_guard lock(mutex_);
    const ContinuousInstant latest = now + within;
    if (!origin_) {
        origin_ = latest;
        return latest;
    }
    const Duration since = latest - *origin_;
    // The steps from the origin, rounded down, for instants before it too.
    auto steps = since / step_;
    if (since < steps * step_) {
        --steps;
    }
    const ContinuousInstant tick = *origin_ + steps * step_;
    return tick > now ? tick : latest;
}

namespace {

Task<void> repeatFrom(Clock& clock, TickGrid& grid, ContinuousInstant deadline, Duration interval,
                      std::function<bool(ContinuousInstant)> handler) {
    while (!currentTaskIsCancelled()) {
        try {
            co_await sleepUntil(clock, deadline);
        } catch (const CancellationError&) {
            co_return;
        }
        if (currentTaskIsCancelled() || !handler(deadline) || currentTaskIsCancelled()) {
            co_return;
        }
        deadline = grid.nextDeadline(deadline, clock.continuousNow(), interval);
    }
}

} // namespace

// The first deadline is taken here, not in the task: a task cancelled before it first runs, its
// owner and the grid gone by then, must not read the grid.
Task<void> repeatOnGrid(Clock& clock, TickGrid& grid, Duration interval,
                        std::function<bool(ContinuousInstant due)> handler) {
    const ContinuousInstant first = grid.firstDeadline(clock.continuousNow(), interval);
    return repeatFrom(clock, grid, first, interval, std::move(handler));
}

Task<void> repeatOnGrid(Clock& clock, TickGrid& grid, Duration interval, std::function<bool()> handler) {
    return repeatOnGrid(clock, grid, interval,
                        std::function<bool(ContinuousInstant)>(
                            [handler = std::move(handler)](ContinuousInstant) { return handler(); }));
}

} // namespace zelmar
