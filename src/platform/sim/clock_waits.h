#pragma once

// ClockWaits: how a simulated call that takes time blocks its caller on the World's clock, so that
// under a manual clock a test decides when a slow application answers.
//
// - `waitUntil(deadline)` blocks the calling thread until the clock reaches the deadline. On the
//   main thread it returns at once, as if the time had passed: that thread runs the clock in tests,
//   and a call made there must not wait for itself.
// - `waiting()` counts the threads blocked now, so a test can advance the clock once a call waits.
// Safe from any thread; the clock must outlive every wait.

#include "foundation/async/clocks/clock.h"

#include <atomic>
#include <cstddef>

namespace zelmar::platform::sim {

class ClockWaits {
public:
    explicit ClockWaits(Clock& clock) : clock_(clock) {}

    void waitUntil(Instant deadline);
    std::size_t waiting() const { return waiting_.load(); }

private:
    Clock& clock_;
    std::atomic<std::size_t> waiting_{0};
};

} // namespace zelmar::platform::sim
