#pragma once

// Force quit with escalation: an application that a force quit did not end is killed.
//
// `forceQuitWithEscalation` force-quits the application, then waits the operations'
// `forceQuitEscalationDelay` on the clock's continuous timeline, whether or not the force quit was
// accepted. When the wait was not cancelled, the application still runs and its record still has the
// process identifier it had at the force quit, the process is sent SIGKILL; a kill that failed is
// logged. A record that ended, or whose process identifier changed (the process was replaced), is
// left alone, so a later process that reuses the number is never killed by mistake.
//
// - No escalation for an application without a live process (the force quit refuses it) or when
//   the operations do not support termination.
// - The answer is the kill's outcome, or nothing when no kill was sent.
// - Cancelling the task during the wait ends it without a kill.
// Main thread only: the task runs on the executor it is started on.

#include "running/operations/running_application_operations.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/task.h"

#include <optional>

namespace zelmar {

Task<std::optional<RunningApplicationOperations::SIGKILLOutcome>>
forceQuitWithEscalation(RunningApplicationOperations operations, platform::RunningApplicationRef application,
                        Clock& clock);

} // namespace zelmar
