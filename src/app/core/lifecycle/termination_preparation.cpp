/*
 * Winds down the Dock features in one task before the program quits: it waits for the
 * reservation's release, then for the screenshot protection's transition, and last prepares the
 * Dock settings. Both waits are bounded, and a timeout or a failed concealment is only logged, so
 * neither keeps the later steps from running.
 */
#include "app/core/lifecycle/termination_preparation.h"

#include "app/core/bounded_wait.h"

#include "foundation/logging/loggers.h"

namespace zelmar::app {

void TerminationPreparation::begin(const DockSubgraph& dock, std::function<void()> completion) {
    // The stopping task and the transition are fetched now, so the coroutine waits for those
    // current at this call. It holds the reservation weakly but shares ownership of the Dock
    // settings; the clock and the executor go in as plain pointers and must outlive the task.
    task_ = spawn(executor_, finish(dock.spaceReservation, dock.spaceReservation->stoppingTask(),
                                    dock.screenshotProtection->transition(), dock.dockSettings, &clock_, &executor_,
                                    std::move(completion)));
}

void TerminationPreparation::cancel() {
    if (task_) {
        task_->cancel();
        task_.reset();
    }
}

Task<void> TerminationPreparation::finish(std::weak_ptr<ZelmarVekDockReservationCoordinator> reservation,
                                          std::optional<TaskHandle<bool>> stopping,
                                          std::optional<TaskHandle<void>> transition,
                                          std::shared_ptr<ZelmarVekDockSettingsController> dockSettings, Clock* clock,
                                          Executor* executor, std::function<void()> completion) {
    // Stays true when there is neither a stopping task nor a living coordinator, as no mask is
    // left to ask about.
    bool concealed = true;
    if (stopping) {
        // A release stays within its own waits (3 s for the Dock to hide, 1 s for its move back);
        // this bound only keeps a release that stalls anyway from holding the quit.
        const std::optional<bool> released = co_await awaitWithin(*stopping, clock, executor, kReleaseBound);
        if (!released) {
            Loggers::dock.error("Dock reservation release did not finish within %{public}d seconds. Quitting without "
                                "waiting for it.",
                                static_cast<int>(kReleaseBound / std::chrono::seconds(1)));
        }
        // A release that timed out counts as not concealed, just like one that ended with false.
        concealed = released.value_or(false);
    } else if (const std::shared_ptr<ZelmarVekDockReservationCoordinator> held = reservation.lock()) {
        concealed = !held->hasMask();
    }
    if (!concealed) {
        Loggers::dock.error("Could not finish Dock reservation concealment before termination. Continuing with Dock "
                            "preference recovery.");
    }
    if (transition) {
        // Switching screenshot protection off may still complete a Dock reload under the mask.
        const std::optional<bool> ended = co_await awaitWithin(*transition, clock, executor, kReleaseBound);
        if (!ended) {
            Loggers::dock.error("Screenshot protection did not finish within %{public}d seconds. Quitting without "
                                "waiting for it.",
                                static_cast<int>(kReleaseBound / std::chrono::seconds(1)));
        }
    }
    // The completion is passed without being moved, because it may still be called here. That
    // happens only on true; on false this coroutine ends without calling it, and the settings
    // controller has already been given it.
    if (dockSettings->prepareForTermination(completion)) {
        completion();
    }
}

} // namespace zelmar::app
