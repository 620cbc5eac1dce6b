#pragma once

// Sleeping on a clock. `co_await sleepUntil(clock, deadline)` suspends the task until the clock
// reaches the deadline, then continues on the executor it slept on. Cancelling the task wakes it at
// once: the sleep then throws CancellationError, as it does when the task was cancelled before it
// began to sleep. A deadline already passed still suspends for one turn. A continuous deadline ends
// the sleep at the wake from a machine sleep that passed it; `sleepFor` sleeps on uptime.
// The clock must outlive the sleep.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/task.h"

namespace zelmar {

Task<void> sleepUntil(Clock& clock, Instant deadline);
Task<void> sleepUntil(Clock& clock, ContinuousInstant deadline);
Task<void> sleepFor(Clock& clock, Duration duration);

} // namespace zelmar
