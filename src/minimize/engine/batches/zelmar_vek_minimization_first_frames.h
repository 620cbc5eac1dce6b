#pragma once

// ZelmarVekMinimizationFirstFrames: a batch's wait until the flights it has just built show their
// first frames, so that what a flight covers (the window the system is about to minimize, the cell
// a restore is about to take away) changes only under its image. A new panel is drawn when the
// window system exposes it, a frame or more after it was ordered in; without the wait the user
// would see the window or the cell vanish before the image stands over it.
// - `shown` once every flight showed its first frame or closed (a closed flight covers nothing any
//   more); `timedOut` at the deadline, after which the batch goes on without the frames: a blink,
//   never a lost window; `cancelled` when the waiting task is cancelled, before or while it waits.
//   Without flights it is `shown` at once.
// Main thread only; the executor and clock outlive the wait.

#include "minimize/engine/zelmar_vek_minimization_flights.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"

#include <chrono>
#include <memory>
#include <vector>

namespace zelmar {

class ZelmarVekMinimizationFirstFrames {
public:
    enum class Result { shown, timedOut, cancelled };
    using Flights = std::vector<std::shared_ptr<ZelmarVekMinimizationFlights::Flight>>;

    // A few frames at 60 Hz: time enough for a busy window system to expose a new panel, too
    // short for the gesture to feel held up when it never does.
    static constexpr Duration kDeadline = std::chrono::milliseconds(100);

    // For the log lines of a batch that went on without the frames.
    static long deadlineMilliseconds() {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline).count());
    }

    static Task<Result> wait(Flights flights, Executor* main, Clock* clock);
};

} // namespace zelmar
