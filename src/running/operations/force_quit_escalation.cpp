/*
 * Runs as one coroutine: force quit, wait, check again, then kill, with each early exit answering
 * nothing.
 */
#include "running/operations/force_quit_escalation.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

namespace zelmar {

// The operations and the application are taken by value, so they live in the coroutine across the
// wait; the clock is a reference and must outlive the task.
Task<std::optional<RunningApplicationOperations::SIGKILLOutcome>>
forceQuitWithEscalation(RunningApplicationOperations operations, platform::RunningApplicationRef application,
                        Clock& clock) {
    // Read before the force quit, as the number to compare with after the wait. A null application
    // gives -1 and leaves at the check below, before anything dereferences it.
    const platform::Pid pid = application ? application->processIdentifier : -1;
    operations.terminate(application, RunningApplicationTerminationAction::forceQuit);
    if (pid <= 0 || !operations.supportsTermination) {
        co_return std::nullopt;
    }
    try {
        co_await sleepUntil(clock, clock.continuousNow() + operations.forceQuitEscalationDelay);
    } catch (const CancellationError&) {
        co_return std::nullopt;
    }
    if (operations.isTerminatedHandler(application) || application->processIdentifier != pid) {
        co_return std::nullopt;
    }
    const RunningApplicationOperations::SIGKILLOutcome outcome = operations.sendSIGKILL(pid);
    if (outcome == RunningApplicationOperations::SIGKILLOutcome::failed) {
        Loggers::items.error("Failed to kill application with pid %{public}d after force quit", pid);
    }
    co_return outcome;
}

} // namespace zelmar
