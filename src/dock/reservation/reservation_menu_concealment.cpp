// Dock-menu commands behind masks: opening a Dock menu while the Dock is concealed or auto-hidden
// would bring the Dock and its menu on screen.

#include "dock/reservation/dock_reservation_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

namespace {

// The display's frame without the menu bar strip.
Rect menuMaskFrame(const DisplaySnapshot& display) {
    const Rect& frame = display.frame;
    // Only the gap above the visible area is cut off, so the space a Dock takes at the bottom or a
    // side stays under the mask. A frame from 0 to 900 with a visible top at 875 loses 25 and
    // gives a mask 875 high.
    const double menuBar = std::max(0.0, frame.maxY() - display.visibleFrame.maxY());
    return Rect(frame.minX(), frame.minY(), frame.width(), std::max(0.0, frame.height() - menuBar));
}

} // namespace

// Runs `command` behind masks on the Dock's display, or bare when there is no such display. If a
// mask cannot be put up, the command is not run and the failure goes to the caller.
Task<void> ZelmarVekDockReservationCoordinator::performConcealedDockMenuOperation(std::function<Task<void>()> command) {
    const std::shared_ptr<ZelmarVekDockReservationCoordinator> self = shared_from_this();
    // Decided once, before the first suspension, so the clean-up takes down what was put up even
    // if the coordinator's own mask changes meanwhile.
    const bool temporary = !self->hasMask_;
    std::optional<DisplaySnapshot> display;
    if (!temporary) {
        if (const std::optional<DockPlace> place = self->access_.geometry()) {
            display = place->first;
        } else if (self->maskPlacement_) {
            // The stored placement only supplies the ID. The frame comes from the current
            // snapshots, and a display no longer attached is not found.
            for (const DisplaySnapshot& attached : self->sources_->snapshots()) {
                if (attached.directDisplayID == self->maskPlacement_->display.directDisplayID) {
                    display = attached;
                    break;
                }
            }
        }
        if (!display) {
            Loggers::dock.error(
                "Cannot locate the active Dock mask display. Running the Dock menu command without concealment.");
        }
    } else {
        const Expected<std::optional<DisplaySnapshot>, Error> hidden = self->access_.hiddenDockDisplay();
        if (!hidden) {
            Loggers::dock.error(
                "Cannot locate the hidden Dock display: %{public}@. Running the Dock menu command without concealment.",
                hidden.error());
        } else {
            // May be empty without an error, when the Dock does not auto-hide or is showing; the
            // command then runs bare and nothing is logged.
            display = *hidden;
        }
    }
    if (!display) {
        Task<void> unconcealed = command();
        co_await std::move(unconcealed);
        co_return;
    }

    const Rect frame = menuMaskFrame(*display);
    auto concealedCommand = [&]() -> Task<void> {
        if (temporary) {
            self->environment_->setTemporaryMaskFrame(frame);
            Task<void> hiddenDockMask = self->access_.showHiddenDockMask(frame, display->frame);
            co_await std::move(hiddenDockMask);
            // Checked after each mask, so a caller cancelled while one was being shown does not
            // open the menu.
            checkCancellation();
        }
        Task<void> menuMask = self->access_.showMenuMask(frame, display->frame);
        co_await std::move(menuMask);
        checkCancellation();
        Loggers::dock.debug("Prepared Dock menu concealment, temporary Dock=%{bool,public}d, display=%{public}u",
                            temporary, display->directDisplayID);
        Task<void> commanded = command();
        co_await std::move(commanded);
    };
    // The outcome is held as a value so that the clean-up runs after success, failure and
    // cancellation alike.
    const StepResult outcome = co_await attempt(concealedCommand());
    // The clean-up runs as a task of its own, so that cancelling the caller does not cut it short.
    const TaskHandle<void> cleanup =
        spawn(self->mainExecutor_, removeMenuConcealment(self->access_, self->environment_, temporary));
    try {
        co_await cleanup;
    } catch (const CancellationError&) {
    }
    // The command's own outcome decides what the caller sees. Its original exception is thrown
    // again, so its type survives the detour through `StepResult`.
    if (outcome.cancelled || outcome.error) {
        const Error failure = outcome.error.value_or(Error::cancelled());
        Loggers::dock.error("Concealed Dock menu operation failed: %{public}@", failure);
        if (outcome.cancelled) {
            throw CancellationError();
        }
        std::rethrow_exception(outcome.thrown);
    }
}

Task<void> ZelmarVekDockReservationCoordinator::removeMenuConcealment(Access access,
                                                                      ZelmarVekDockReservationEnvironment* environment,
                                                                      bool temporary) {
    // The masks stay until the menu, and for a temporary mask the Dock too, has left the screen;
    // taking them down earlier would show what they cover.
    auto dismissed = [&]() -> Task<void> {
        Task<void> menu = access.waitForMenuHidden();
        co_await std::move(menu);
        if (temporary) {
            Task<void> dock = access.waitForHidden();
            co_await std::move(dock);
        }
    };
    const StepResult waited = co_await attempt(dismissed());
    if (waited.cancelled || waited.error) {
        Loggers::dock.error("Could not verify Dock dismissal before removing temporary menu concealment: %{public}@",
                            waited.error.value_or(Error::cancelled()));
    }
    // Reached even when the wait failed, since masks left up would go on covering the display.
    access.hideMenuMask();
    if (temporary) {
        access.hideHiddenDockMask();
        environment->setTemporaryMaskFrame(std::nullopt);
    }
}

} // namespace zelmar
