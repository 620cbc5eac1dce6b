#pragma once

// TickGrid: the instants at which periodic work falls due, so that jobs of different intervals (and
// of the threads that keep to one grid) share their wakes instead of waking once each. The grid is every `step` on
// the continuous clock from its origin, the first deadline asked of it.
// - A job's first deadline is the first grid instant at least its interval from now, less a slack of
//   at most kSlack and under half the interval: a job started just after a grid instant joins it,
//   its first sleep that much shorter, and one started later waits up to a step longer once.
// - Each next deadline is the previous one plus the interval, so the handlers' run time moves
//   nothing; after a late wake (a machine sleep passed the deadline) the job joins the grid again as
//   at its first.
// Intervals that are whole multiples of the step keep every deadline on the grid.
// Thread-safe.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/task.h"

#include <functional>
#include <mutex>
#include <optional>

namespace zelmar {

class TickGrid {
public:
    static constexpr Duration kSlack = std::chrono::seconds(1);

    explicit TickGrid(Duration step);

    ContinuousInstant firstDeadline(ContinuousInstant now, Duration interval);
    ContinuousInstant nextDeadline(ContinuousInstant previous, ContinuousInstant now, Duration interval);
    // For one-off work that must be done within `within` and may come sooner to share a wake: the
    // last grid instant after now and at most `within` from it, or `now + within` when none lies
    // between (a grid with no origin yet starts there).
    ContinuousInstant lastDeadlineWithin(ContinuousInstant now, Duration within);

private:
    ContinuousInstant firstDeadlineLocked(ContinuousInstant now, Duration interval);

    Duration step_;
    std::mutex mutex_;
    std::optional<ContinuousInstant> origin_;
};

// Calls `handler` at each of the job's deadlines on the grid, until it answers false or the task is
// cancelled. The first deadline is taken at the call; the task reads the grid again only at a
// deadline it was not cancelled by, so the grid must outlive the task's owner, which cancels it.
Task<void> repeatOnGrid(Clock& clock, TickGrid& grid, Duration interval, std::function<bool()> handler);
// The same, with the deadline each call fell due at: work that keeps time by it (a deadline of its
// own, set from it) stays on the grid whatever the wake's lateness and its own run time.
Task<void> repeatOnGrid(Clock& clock, TickGrid& grid, Duration interval,
                        std::function<bool(ContinuousInstant due)> handler);

} // namespace zelmar
