/*
 * Brings minimized windows back through one coroutine, run, which prepares images, sets up flights
 * under the restore gate, then restores each window in a task of its own and finally focuses the
 * primary one. The engine is reached through a weak pointer that is locked again after a wait, and
 * each window is checked against the batch's epoch and token before it is touched, so a step whose
 * ground has gone ends quietly. Flights built in startFlights are handed over through the engine's
 * flight table, where restoreWindow picks them up by window. The style is read once at the start
 * of run and used by the later steps.
 */
#include "minimize/engine/batches/zelmar_vek_minimization_restore_batch.h"

#include "minimize/engine/batches/zelmar_vek_minimization_first_frames.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/continuation.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <utility>

namespace zelmar {

using FirstFrames = ZelmarVekMinimizationFirstFrames;

ZelmarVekMinimizationRestoreBatch::ZelmarVekMinimizationRestoreBatch(std::vector<ZelmarVekMinimizedWindowID> windows,
                                                                     ZelmarVekMinimizedWindowID primary,
                                                                     PaletteInstanceID palette, Uuid token,
                                                                     std::uint64_t epoch,
                                                                     std::vector<TaskHandle<void>> earlier)
    : windows_(std::move(windows)), primary_(std::move(primary)), palette_(std::move(palette)), token_(token),
      epoch_(epoch), earlier_(std::move(earlier)) {}

// Works on a copy without duplicates, so a request for A, B, A yields A and B in that order. A
// window can appear in both results or in neither: whether it can be restored and whether an
// operation is open on it are separate questions.
ZelmarVekMinimizationRestoreBatch::Plan
ZelmarVekMinimizationRestoreBatch::plan(const MinimizedWindowsState& state,
                                        const std::vector<ZelmarVekMinimizedWindowID>& windows) {
    std::vector<ZelmarVekMinimizedWindowID> unique;
    for (const ZelmarVekMinimizedWindowID& window : windows) {
        if (std::find(unique.begin(), unique.end(), window) == unique.end()) {
            unique.push_back(window);
        }
    }
    Plan plan;
    std::vector<Uuid> running;
    for (const ZelmarVekMinimizedWindowID& window : unique) {
        if (state.canRestore(window)) {
            plan.restorable.push_back(window);
        }
        const ZelmarVekMinimizationOperation* open = state.operation(window);
        // A window still being minimized adds nothing to wait for. Tokens are shared by the
        // windows of one batch, so if A and B are both open under token T, the task of T is taken
        // once, for A, and B is skipped.
        if (!open || open->phase == ZelmarVekMinimizationOperation::Phase::minimizing ||
            std::find(running.begin(), running.end(), open->token) != running.end()) {
            continue;
        }
        running.push_back(open->token);
        // An operation can be open although its task has already left the table; then there is
        // nothing to await.
        if (const auto task = state.tasks.find(open->token); task != state.tasks.end()) {
            plan.earlier.push_back(task->second);
        }
    }
    return plan;
}

// Null when the engine is gone or monitoring has moved to another epoch. The result owns the
// engine while it is held, so most steps keep it in a narrow scope and ask again after each wait
// instead of carrying it over.
std::shared_ptr<RestoreBatches>
ZelmarVekMinimizationRestoreBatch::current(const std::weak_ptr<RestoreBatches>& weak) const {
    auto self = weak.lock();
    return self && self->state().monitoring.isCurrent(epoch_) ? self : nullptr;
}

// Awaiting in turn does not run the tasks in turn: they were spawned beforehand, so the total wait
// is that of the slowest. Only cancellation is swallowed; another exception leaves the loop and
// reaches the caller.
Task<void> ZelmarVekMinimizationRestoreBatch::waitFor(std::vector<TaskHandle<void>> tasks) {
    for (TaskHandle<void>& task : tasks) {
        try {
            co_await task;
        } catch (const CancellationError&) {
        }
    }
}

// The epoch alone is not enough: within one epoch a newer request may take over a single window,
// which then carries another token. The other windows of the batch go on.
bool ZelmarVekMinimizationRestoreBatch::isCurrent(const MinimizedWindowsState& state,
                                                  const ZelmarVekMinimizedWindowID& window) const {
    return state.monitoring.isCurrent(epoch_) && state.owns(window, token_);
}

bool ZelmarVekMinimizationRestoreBatch::hasAnimationImage(const MinimizedWindowsState& state,
                                                          const ZelmarVekMinimizedWindowID& window) {
    const ZelmarVekMinimizedWindowRecord* record = state.record(window);
    return record && record->images.animationImage().has_value();
}

// Windows without an image do not count, since they will not fly and should not hold up those that
// will. The waiting condition in startFlights calls this again, so a window that loses its
// operation meanwhile stops counting too.
bool ZelmarVekMinimizationRestoreBatch::layoutIsPending(const RestoreBatches::ReadView& view) const {
    return std::any_of(windows_.begin(), windows_.end(), [&](const ZelmarVekMinimizedWindowID& window) {
        return isCurrent(view.state, window) && hasAnimationImage(view.state, window) &&
               view.ports.restoreLayoutIsPending(window);
    });
}

// The order matters: the transition is prepared only when the style animates for its restore
// duration. The answer can change while the batch waits, which is why startFlights asks a second
// time before it builds anything.
bool ZelmarVekMinimizationRestoreBatch::flies(const RestoreBatches::MotionView& view) const {
    return view.planning.animates(style_.restoreDuration) && view.ports.prepareTransition();
}

// The flights are optional, the restores are not: when nothing flies, both preparation steps are
// skipped and restoreWindow goes straight to the native command.
Task<void> ZelmarVekMinimizationRestoreBatch::run(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                                  std::weak_ptr<RestoreBatches> weak) {
    bool flies = false;
    Executor* main = nullptr;
    if (const auto self = batch->current(weak)) {
        const RestoreBatches::MotionView view = self->motionView();
        main = &view.main;
        batch->style_ = view.planning.styleOf(batch->palette_);
        flies = batch->flies(view);
    }
    if (flies) {
        co_await prepareImages(batch, weak, *main);
        co_await startFlights(batch, weak);
    }
    // Each window flies and is restored on its own.
    std::vector<TaskHandle<void>> restores;
    // The executor stays null when the batch was already outdated at the start. The loop then runs
    // over an empty list and spawns nothing, but the earlier restores are still awaited below.
    for (const ZelmarVekMinimizedWindowID& window :
         main ? batch->windows_ : std::vector<ZelmarVekMinimizedWindowID>{}) {
        restores.push_back(spawn(*main, restoreWindow(batch, weak, window)));
    }
    co_await waitFor(std::move(restores));
    // Earlier restores are awaited after the batch's own, so they delay only the end of the batch
    // and the focus, not the windows.
    co_await waitFor(std::move(batch->earlier_));
    const auto self = batch->current(weak);
    if (!self) {
        co_return;
    }
    // The batch is ended even when a newer request exists or the task was cancelled; these two
    // only suppress the focus, so an older request cannot pull its window in front of a newer
    // one's.
    self->endBatch(batch->token_);
    if (!self->isLatest(batch->token_) || currentTaskIsCancelled()) {
        co_return;
    }
    co_await batch->focusPrimary(weak);
}

Task<void> ZelmarVekMinimizationRestoreBatch::prepareImages(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                                            std::weak_ptr<RestoreBatches> weak, Executor& main) {
    // All at once: the capture queue runs several, and nothing flies before the last is in.
    std::vector<TaskHandle<void>> captures;
    for (const ZelmarVekMinimizedWindowID& window : batch->windows_) {
        captures.push_back(spawn(main, prepareImage(batch, weak, window)));
    }
    co_await waitFor(std::move(captures));
}

Task<void> ZelmarVekMinimizationRestoreBatch::prepareImage(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                                           std::weak_ptr<RestoreBatches> weak,
                                                           ZelmarVekMinimizedWindowID window) {
    // The engine is not held while the capture runs: it owns the batch's task.
    std::optional<Task<std::optional<ZelmarVekMinimizationImages::Prepared>>> capture;
    // Only the capture task is created while the engine is locked; it is awaited after the scope
    // has closed. A window that already has an image, or has no snapshot to capture from, is left
    // as it is.
    if (const auto self = batch->current(weak); self && batch->isCurrent(self->state(), window)) {
        const RestoreBatches::ImageView view = self->imageView();
        const ZelmarVekMinimizationWindowSnapshot* snapshot = view.state.snapshot(window);
        if (hasAnimationImage(view.state, window) || !snapshot) {
            co_return;
        }
        // The window server's image first: the window is minimized.
        capture.emplace(view.images.captureFlightImage(*snapshot));
    } else {
        co_return;
    }
    const std::optional<ZelmarVekMinimizationImages::Prepared> prepared = co_await std::move(*capture);
    // The capture may take long enough for the window to change owner, so ownership is checked
    // again and a late image is dropped rather than stored for someone else's operation.
    if (const auto self = batch->current(weak); self && prepared && batch->isCurrent(self->state(), window)) {
        self->imageView().images.applyCapturedImages(*prepared, window, true);
    }
}

// The gate is taken only if at least one window has an image to fly. Once the lease is granted,
// the later outcomes (cancelled, timed out, outdated, no flight built) all fall through to the
// release at the end instead of returning early, because a lease kept would block the next batch.
Task<void> ZelmarVekMinimizationRestoreBatch::startFlights(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                                           std::weak_ptr<RestoreBatches> weak) {
    using Readiness = ZelmarVekMinimizationDestinationReadiness;
    std::shared_ptr<ZelmarVekMinimizationRestoreGate> gate;
    if (const auto self = batch->current(weak)) {
        const MinimizedWindowsState& state = self->state();
        const bool anyFlies =
            std::any_of(batch->windows_.begin(), batch->windows_.end(), [&](const ZelmarVekMinimizedWindowID& window) {
                return batch->isCurrent(state, window) && hasAnimationImage(state, window);
            });
        if (anyFlies) {
            gate = self->startGate();
        }
    }
    if (!gate) {
        co_return;
    }
    const std::optional<Uuid> lease = co_await gate->acquire();
    if (!lease) {
        co_return;
    }
    // The wait is created only if a layout is pending at this moment; otherwise the result below
    // is ready at once. Its condition locks the engine anew at each call and turns false when the
    // batch is outdated, which ends the waiting.
    std::optional<Task<Readiness::Result>> waiting;
    if (const auto self = batch->current(weak);
        self && !currentTaskIsCancelled() && batch->layoutIsPending(self->readView())) {
        waiting.emplace(self->waitWhileLayoutPending([batch, weak] {
            const auto batches = batch->current(weak);
            return batches && batch->layoutIsPending(batches->readView());
        }));
    }
    // Cancellation is tested first, so a cancelled batch neither waits nor builds flights.
    const Readiness::Result result = currentTaskIsCancelled() ? Readiness::Result::cancelled
                                     : waiting                ? co_await std::move(*waiting)
                                                              : Readiness::Result::ready;
    std::vector<Departure> departures;
    bool departs = false;
    Executor* main = nullptr;
    Clock* clock = nullptr;
    if (const auto self = batch->current(weak); result == Readiness::Result::timedOut) {
        Loggers::windows.error(
            "Palette layout did not settle before restoring a batch of %{public}ld windows, using native restoration",
            static_cast<long>(batch->windows_.size()));
    } else if (result == Readiness::Result::ready && self) {
        // After the wait, motion settings or the palettes may have changed. If the batch no longer
        // flies, departs stays false and the cells are not touched here.
        if (const RestoreBatches::MotionView motion = self->motionView(); batch->flies(motion)) {
            departures = batch->buildFlights(self->flightsView());
            departs = true;
            main = &motion.main;
            clock = &motion.clock;
        }
    }
    if (!departures.empty()) {
        FirstFrames::Flights built;
        for (const Departure& departure : departures) {
            built.push_back(departure.flight);
        }
        // The cells change only under their images.
        if (co_await FirstFrames::wait(std::move(built), main, clock) == FirstFrames::Result::timedOut) {
            Loggers::windows.error("Flights of a restore batch of %{public}ld windows showed no first frame within "
                                   "%{public}ld ms, restoring without them",
                                   static_cast<long>(batch->windows_.size()), FirstFrames::deadlineMilliseconds());
        }
    }
    if (const auto self = batch->current(weak); self && departs) {
        batch->startLayout(self->layoutView(), departures);
    }
    gate->release(*lease);
}

// Leaves out a window as soon as one ingredient is missing, without affecting the others:
// ownership, a settled layout, an image, the cell's artwork or a target frame on a display.
// Windows left out get no entry in the flight table, so restoreWindow finds none for them.
std::vector<ZelmarVekMinimizationRestoreBatch::Departure>
ZelmarVekMinimizationRestoreBatch::buildFlights(const RestoreBatches::FlightsView& view) const {
    std::vector<Departure> departures;
    for (const ZelmarVekMinimizedWindowID& window : windows_) {
        if (!isCurrent(view.state, window) || view.ports.restoreLayoutIsPending(window) ||
            !hasAnimationImage(view.state, window)) {
            continue;
        }
        const std::optional<ZelmarVekMinimizedWindowDestination> source = view.ports.sourceArtwork(window, palette_);
        const ZelmarVekMinimizationWindowSnapshot* snapshot = view.state.snapshot(window);
        const std::optional<Rect> target = snapshot ? view.planning.screenFrame(snapshot->frame) : std::nullopt;
        if (!source || !target) {
            continue;
        }
        // The image is dereferenced without a test here; the hasAnimationImage check above is what
        // guarantees it. The flight runs from the cell's artwork frame to the window's screen
        // frame.
        std::shared_ptr<ZelmarVekMinimizationFlights::Flight> made =
            view.makeFlight({style_, ZelmarVekMinimizationAnimationStyle::Direction::restore,
                             *view.state.records.at(window).images.animationImage(), source->artworkFrame, *target,
                             source->paletteEdge, std::nullopt, std::nullopt, std::nullopt});
        if (!made) {
            continue;
        }
        view.flights.add(window, made, std::nullopt, *target);
        departures.push_back({window, source->instanceID, std::move(made)});
    }
    return departures;
}

// Works in two passes: first the artwork of every flying window is hidden and its operation
// marked, then the descriptors are published once, and only then do the layouts start. Comparing
// the flight pointer, not just its presence, rules out a flight that replaced the one built by
// this batch.
void ZelmarVekMinimizationRestoreBatch::startLayout(const RestoreBatches::LayoutView& view,
                                                    const std::vector<Departure>& departures) const {
    std::vector<ZelmarVekMinimizedWindowID> flying;
    for (const Departure& departure : departures) {
        const ZelmarVekMinimizedWindowID& window = departure.window;
        // A window whose flight ended while it appeared restores without one.
        if (!isCurrent(view.state, window) || view.flights.flight(window) != departure.flight) {
            continue;
        }
        view.flights.hideArtwork(window, departure.palette);
        view.state.operations[window].hasStartedRestoreAnimation = true;
        flying.push_back(window);
    }
    view.operations.publishDescriptors();
    for (const ZelmarVekMinimizedWindowID& window : flying) {
        view.ports.startRestoreLayout(window);
    }
}

// Goes through three stages, the flight, the native command and the bookkeeping, and checks
// ownership before the first and after each wait. A window that was taken over in between is left
// without ending its operation, since that now belongs to another token.
Task<void> ZelmarVekMinimizationRestoreBatch::restoreWindow(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                                            std::weak_ptr<RestoreBatches> weak,
                                                            ZelmarVekMinimizedWindowID window) {
    std::shared_ptr<ZelmarVekMinimizationFlights::Flight> flight;
    if (const auto self = batch->current(weak); self && batch->isCurrent(self->state(), window)) {
        flight = self->landingView().flights.flight(window);
    } else {
        co_return;
    }
    if (flight) {
        co_await ZelmarVekMinimizationFlights::fly(std::move(flight), batch->style_.restoreDuration);
    }
    std::optional<Task<bool>> command;
    if (const auto self = batch->current(weak); self && batch->isCurrent(self->state(), window)) {
        self->landingView().operations.revalidateDestinations();
        command.emplace(self->nativeCommands().nativeCommand(false, window, false));
    } else {
        co_return;
    }
    const bool confirmed = co_await std::move(*command);
    const auto self = batch->current(weak);
    if (!self || !batch->isCurrent(self->state(), window)) {
        co_return;
    }
    const RestoreBatches::LandingView view = self->landingView();
    if (confirmed) {
        // Clearing the flag here matters beyond this window: primaryIsRestored reads the same
        // snapshot before the batch focuses its primary window.
        if (const auto snapshot = view.state.snapshots.find(window); snapshot != view.state.snapshots.end()) {
            snapshot->second.isMinimized = false;
        }
        view.operations.forgetWindow(window);
    } else {
        Loggers::windows.error("Restoring window %{public}u failed to confirm native state", window.windowID);
    }
    // The operation ends whether or not the restore was confirmed, so a failed restore does not
    // leave the window marked as busy.
    view.operations.endOperation(window);
    // A window the system still reports minimized keeps its place in the palette.
    if (const ZelmarVekMinimizationWindowSnapshot* snapshot = view.state.snapshot(window);
        !snapshot || !snapshot->isMinimized) {
        view.operations.forgetWindow(window);
    }
    view.operations.publishDescriptors();
}

namespace {

// The running application that owns a window: the same process of the same launch. A process
// number the system gave to a later launch is another application, which is left alone.
platform::RunningApplicationRef launchOwning(const platform::RunningApplications& applications,
                                             const ZelmarVekMinimizedWindowID& window) {
    platform::RunningApplicationRef owner = applications.runningApplication(window.processIdentifier);
    if (!owner || owner->isTerminated || owner->launchDate != window.processLaunchDate) {
        return nullptr;
    }
    return owner;
}

} // namespace

bool ZelmarVekMinimizationRestoreBatch::primaryIsRestored(const MinimizedWindowsState& state) const {
    const ZelmarVekMinimizationWindowSnapshot* snapshot = state.snapshot(primary_);
    return snapshot && !snapshot->isMinimized;
}

// Focuses first and activates second, with the conditions checked before each, because the user or
// the system may have changed things while the focus was under way.
Task<void> ZelmarVekMinimizationRestoreBatch::focusPrimary(std::weak_ptr<RestoreBatches> weak) {
    platform::RunningApplications* applications = nullptr;
    if (const auto self = current(weak); !self || !primaryIsRestored(self->state())) {
        // Focusing a window the system still shows minimized would bring only its application forward.
        co_return;
    } else if (const RestoreBatches::FocusView view = self->focusView();
               primary_.processIdentifier != view.ownProcess) {
        // For a window of this process the pointer stays null, which skips the launch checks here
        // and after the focus.
        applications = view.runningApplications;
        if (applications && !launchOwning(*applications, primary_)) {
            co_return;
        }
    }
    // Both branches answer the continuation; without the false in the second one the task would
    // stay suspended when the engine has gone.
    const auto focus = [this, &weak](Continuation<bool> continuation) {
        if (const auto self = current(weak)) {
            self->focusView().ownWindows.focusWindow(primary_,
                                                     [continuation](bool done) { continuation.resume(done); });
        } else {
            continuation.resume(false);
        }
    };
    const bool focused = co_await withCheckedContinuation<bool>(focus);
    const auto again = current(weak);
    if (!focused || !again || !again->isLatest(token_) || currentTaskIsCancelled() ||
        !primaryIsRestored(again->state())) {
        co_return;
    }
    // The owner is looked up again since it may have quit during the focus, and its process number
    // may have passed to another launch.
    const platform::RunningApplicationRef owner = applications ? launchOwning(*applications, primary_) : nullptr;
    if (applications && !owner) {
        co_return;
    }
    if (!again->focusView().ports.activateApplication(primary_.processIdentifier)) {
        Loggers::windows.error("Activating restored window owner PID %{public}d failed", primary_.processIdentifier);
    }
}

} // namespace zelmar
