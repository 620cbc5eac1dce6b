#pragma once

// Runs a manual executor and clock forward together in small steps, so that work posted by timers
// runs before the next timer is due.

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include <chrono>

namespace zelmar::test_support {

inline void runFor(ManualExecutor& executor, ManualClock& clock, Duration duration,
                   Duration step = std::chrono::milliseconds(25)) {
    for (Duration passed{}; passed < duration; passed += step) {
        executor.runUntilIdle();
        clock.advance(step, executor);
    }
    executor.runUntilIdle();
}

} // namespace zelmar::test_support
