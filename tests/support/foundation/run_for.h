#pragma once

// Runs a manual executor and clock forward together in small steps, so that work posted by timers
// runs before the next timer is due.

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include <chrono>
#include <functional>
#include <thread>

namespace zelmar::test_support {

inline void runFor(ManualExecutor& executor, ManualClock& clock, Duration duration,
                   Duration step = std::chrono::milliseconds(25)) {
    for (Duration passed{}; passed < duration; passed += step) {
        executor.runUntilIdle();
        clock.advance(step, executor);
    }
    executor.runUntilIdle();
}

// Drives the manual executor until `done` holds, for work that runs on a real queue and posts its
// answer to the executor; `eachTurn` runs after every pass (an event loop's turn, say). Gives up
// after 30 s, so a missing answer fails the test's checks instead of hanging it.
inline void runUntil(ManualExecutor& executor, const std::function<bool()>& done,
                     const std::function<void()>& eachTurn = {}) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        const std::size_t ran = executor.runUntilIdle();
        if (eachTurn) {
            eachTurn();
        }
        if (ran == 0) {
            std::this_thread::yield();
        }
    }
}

} // namespace zelmar::test_support
