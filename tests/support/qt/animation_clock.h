#pragma once

// The frame clock of animation tests: a manual main executor and clock driving one Animator, and
// stepping through time frame by frame as the application's event loop would.

#include "ui/animation/animator.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include <chrono>

namespace zelmar::test_support {

struct AnimationClock {
    // Runs every timer due within `by` and the work it posts, each at its own deadline.
    void advance(Duration by) { clock.advance(by, main); }
    void advanceSeconds(double seconds) {
        advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
    }
    // Runs `count` frames' time; `secondsOf(count)` is how long that is.
    void advanceFrames(int count) { advance(ui::kFrameInterval * count); }
    static double secondsOf(int frames) { return std::chrono::duration<double>(ui::kFrameInterval * frames).count(); }
    // Runs what is posted now (completions, stop reports) without moving time.
    void settle() { main.runUntilIdle(); }

    // Declared first: it claims the main thread for the others.
    ManualExecutor main;
    ManualClock clock;
    ui::Animator animator{clock, main};
};

} // namespace zelmar::test_support
