#pragma once

// awaitWithin: waits for a task's result for at most `bound` on the continuous clock. Answers the
// task's result, false when it failed, or none when the bound ran out first; the task itself goes
// on either way. The quit uses it so that no release of the Dock can hold the program up.

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/async/task.h"

#include <optional>

namespace zelmar::app {

Task<std::optional<bool>> awaitWithin(TaskHandle<bool> task, Clock* clock, Executor* executor, Duration bound);
// The same for a task without a result: true once it ended, however it ended.
Task<std::optional<bool>> awaitWithin(TaskHandle<void> task, Clock* clock, Executor* executor, Duration bound);

} // namespace zelmar::app
