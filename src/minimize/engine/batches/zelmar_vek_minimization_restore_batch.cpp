#include "minimize/engine/batches/zelmar_vek_minimization_restore_batch.h"

#include "minimize/engine/batches/zelmar_vek_minimization_first_frames.h"
#include "minimize/engine/batches/zelmar_vek_minimization_minimize_completion.h"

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

ZelmarVekMinimizationRestoreBatch::Plan
ZelmarVekMinimizationRestoreBatch::plan(const MinimizationBatchAccess& engine,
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
        if (engine.state.canRestore(window)) {
            plan.restorable.push_back(window);
        }
        const ZelmarVekMinimizationOperation* open = engine.state.operation(window);
        if (!open || open->phase == ZelmarVekMinimizationOperation::Phase::minimizing ||
            std::find(running.begin(), running.end(), open->token) != running.end()) {
            continue;
        }
        running.push_back(open->token);
        if (const auto task = engine.state.tasks.find(open->token); task != engine.state.tasks.end()) {
            plan.earlier.push_back(task->second);
        }
    }
    return plan;
}

std::shared_ptr<MinimizationBatchAccess>
ZelmarVekMinimizationRestoreBatch::current(const std::weak_ptr<MinimizationBatchAccess>& weak) const {
    auto self = weak.lock();
    return self && self->state.monitoring.isCurrent(epoch_) ? self : nullptr;
}

Task<void> ZelmarVekMinimizationRestoreBatch::waitFor(std::vector<TaskHandle<void>> tasks) {
    for (TaskHandle<void>& task : tasks) {
        try {
            co_await task;
        } catch (const CancellationError&) {
        }
    }
}

bool ZelmarVekMinimizationRestoreBatch::isCurrent(const MinimizationBatchAccess& engine,
                                                  const ZelmarVekMinimizedWindowID& window) const {
    return engine.state.monitoring.isCurrent(epoch_) && engine.state.owns(window, token_);
}

bool ZelmarVekMinimizationRestoreBatch::hasAnimationImage(const MinimizationBatchAccess& engine,
                                                          const ZelmarVekMinimizedWindowID& window) const {
    const auto record = engine.state.records.find(window);
    return record != engine.state.records.end() && record->second.images.animationImage().has_value();
}

bool ZelmarVekMinimizationRestoreBatch::layoutIsPending(const MinimizationBatchAccess& engine) const {
    return std::any_of(windows_.begin(), windows_.end(), [&](const ZelmarVekMinimizedWindowID& window) {
        return isCurrent(engine, window) && hasAnimationImage(engine, window) &&
               engine.ports.restoreLayoutIsPending(window);
    });
}

Task<void> ZelmarVekMinimizationRestoreBatch::run(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                                  std::weak_ptr<MinimizationBatchAccess> weak) {
    bool flies = false;
    Executor* main = nullptr;
    if (const auto self = batch->current(weak)) {
        main = &self->environment.main;
        batch->style_ = self->planning.styleOf(batch->palette_);
        flies = self->planning.animates(batch->style_.restoreDuration) && self->ports.prepareTransition();
    }
    if (flies) {
        co_await prepareImages(batch, weak, *main);
        co_await startFlights(batch, weak);
    }
    // Each window flies and is restored on its own.
    std::vector<TaskHandle<void>> restores;
    for (const ZelmarVekMinimizedWindowID& window :
         main ? batch->windows_ : std::vector<ZelmarVekMinimizedWindowID>{}) {
        restores.push_back(spawn(*main, restoreWindow(batch, weak, window)));
    }
    co_await waitFor(std::move(restores));
    co_await waitFor(std::move(batch->earlier_));
    const auto self = batch->current(weak);
    if (!self) {
        co_return;
    }
    self->state.tasks.erase(batch->token_);
    if (self->latestRestoreRequest != batch->token_ || currentTaskIsCancelled()) {
        co_return;
    }
    co_await batch->focusPrimary(weak);
}

Task<void> ZelmarVekMinimizationRestoreBatch::prepareImages(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                                            std::weak_ptr<MinimizationBatchAccess> weak,
                                                            Executor& main) {
    // All at once: the capture queue runs several, and nothing flies before the last is in.
    std::vector<TaskHandle<void>> captures;
    for (const ZelmarVekMinimizedWindowID& window : batch->windows_) {
        captures.push_back(spawn(main, prepareImage(batch, weak, window)));
    }
    co_await waitFor(std::move(captures));
}

Task<void> ZelmarVekMinimizationRestoreBatch::prepareImage(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                                           std::weak_ptr<MinimizationBatchAccess> weak,
                                                           ZelmarVekMinimizedWindowID window) {
    // The engine is not held while the capture runs: it owns the batch's task.
    std::optional<Task<std::optional<ZelmarVekMinimizationImages::Prepared>>> capture;
    if (const auto engine = batch->current(weak); engine && batch->isCurrent(*engine, window)) {
        const auto snapshot = engine->state.snapshots.find(window);
        if (batch->hasAnimationImage(*engine, window) || snapshot == engine->state.snapshots.end()) {
            co_return;
        }
        // The window server's image first: the window is minimized.
        capture.emplace(engine->images.captureFlightImage(snapshot->second));
    } else {
        co_return;
    }
    const std::optional<ZelmarVekMinimizationImages::Prepared> prepared = co_await std::move(*capture);
    if (const auto engine = batch->current(weak); engine && prepared && batch->isCurrent(*engine, window)) {
        engine->images.applyCapturedImages(*prepared, window, true);
    }
}

Task<void> ZelmarVekMinimizationRestoreBatch::startFlights(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                                           std::weak_ptr<MinimizationBatchAccess> weak) {
    using Readiness = ZelmarVekMinimizationDestinationReadiness;
    std::shared_ptr<ZelmarVekMinimizationRestoreGate> gate;
    if (const auto self = batch->current(weak)) {
        const bool anyFlies =
            std::any_of(batch->windows_.begin(), batch->windows_.end(), [&](const ZelmarVekMinimizedWindowID& window) {
                return batch->isCurrent(*self, window) && batch->hasAnimationImage(*self, window);
            });
        if (anyFlies) {
            gate = self->restoreStartGate;
        }
    }
    if (!gate) {
        co_return;
    }
    const std::optional<Uuid> lease = co_await gate->acquire();
    if (!lease) {
        co_return;
    }
    std::optional<Task<Readiness::Result>> waiting;
    if (const auto self = batch->current(weak); self && !currentTaskIsCancelled() && batch->layoutIsPending(*self)) {
        waiting.emplace(self->restoreLayoutReadiness->waitWhilePending([batch, weak] {
            const auto engine = batch->current(weak);
            return engine && batch->layoutIsPending(*engine);
        }));
    }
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
    } else if (result == Readiness::Result::ready && self && self->planning.animates(batch->style_.restoreDuration) &&
               self->ports.prepareTransition()) {
        departures = batch->buildFlights(*self);
        departs = true;
        main = &self->environment.main;
        clock = &self->environment.clock;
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
        batch->startLayout(*self, departures);
    }
    gate->release(*lease);
}

std::vector<ZelmarVekMinimizationRestoreBatch::Departure>
ZelmarVekMinimizationRestoreBatch::buildFlights(MinimizationBatchAccess& engine) const {
    std::vector<Departure> departures;
    for (const ZelmarVekMinimizedWindowID& window : windows_) {
        if (!isCurrent(engine, window) || engine.ports.restoreLayoutIsPending(window) ||
            !hasAnimationImage(engine, window)) {
            continue;
        }
        const std::optional<ZelmarVekMinimizedWindowDestination> source = engine.ports.sourceArtwork(window, palette_);
        const auto snapshot = engine.state.snapshots.find(window);
        const std::optional<Rect> target = snapshot == engine.state.snapshots.end()
                                               ? std::nullopt
                                               : engine.planning.screenFrame(snapshot->second.frame);
        if (!source || !target) {
            continue;
        }
        std::shared_ptr<ZelmarVekMinimizationFlights::Flight> made = engine.environment.makeFlight(
            {style_, ZelmarVekMinimizationAnimationStyle::Direction::restore,
             *engine.state.records.at(window).images.animationImage(), source->artworkFrame, *target,
             source->paletteEdge, std::nullopt, std::nullopt, std::nullopt});
        if (!made) {
            continue;
        }
        engine.flights.add(window, made, std::nullopt, *target);
        departures.push_back({window, source->instanceID, std::move(made)});
    }
    return departures;
}

void ZelmarVekMinimizationRestoreBatch::startLayout(MinimizationBatchAccess& engine,
                                                    const std::vector<Departure>& departures) const {
    std::vector<ZelmarVekMinimizedWindowID> flying;
    for (const Departure& departure : departures) {
        const ZelmarVekMinimizedWindowID& window = departure.window;
        // A window whose flight ended while it appeared restores without one.
        if (!isCurrent(engine, window) || engine.flights.flight(window) != departure.flight) {
            continue;
        }
        engine.flights.hideArtwork(window, departure.palette);
        engine.state.operations[window].hasStartedRestoreAnimation = true;
        flying.push_back(window);
    }
    engine.operations.publishDescriptors();
    for (const ZelmarVekMinimizedWindowID& window : flying) {
        engine.ports.startRestoreLayout(window);
    }
}

Task<void> ZelmarVekMinimizationRestoreBatch::restoreWindow(std::shared_ptr<ZelmarVekMinimizationRestoreBatch> batch,
                                                            std::weak_ptr<MinimizationBatchAccess> weak,
                                                            ZelmarVekMinimizedWindowID window) {
    std::shared_ptr<ZelmarVekMinimizationFlights::Flight> flight;
    if (const auto self = batch->current(weak); self && batch->isCurrent(*self, window)) {
        flight = self->flights.flight(window);
    } else {
        co_return;
    }
    if (flight) {
        co_await ZelmarVekMinimizationFlights::fly(std::move(flight), batch->style_.restoreDuration);
    }
    if (const auto self = batch->current(weak); self && batch->isCurrent(*self, window)) {
        self->operations.revalidateDestinations();
    } else {
        co_return;
    }
    const bool confirmed = co_await ZelmarVekMinimizationMinimizeCompletion::setMinimized(weak, false, window, false);
    const auto self = batch->current(weak);
    if (!self || !batch->isCurrent(*self, window)) {
        co_return;
    }
    if (confirmed) {
        if (const auto snapshot = self->state.snapshots.find(window); snapshot != self->state.snapshots.end()) {
            snapshot->second.isMinimized = false;
        }
        self->operations.forgetWindow(window);
    } else {
        Loggers::windows.error("Restoring window %{public}u failed to confirm native state", window.windowID);
    }
    self->operations.endOperation(window);
    // A window the system still reports minimized keeps its place in the palette.
    if (const auto snapshot = self->state.snapshots.find(window);
        snapshot == self->state.snapshots.end() || !snapshot->second.isMinimized) {
        self->operations.forgetWindow(window);
    }
    self->operations.publishDescriptors();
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

bool ZelmarVekMinimizationRestoreBatch::primaryIsRestored(const MinimizationBatchAccess& engine) const {
    const auto snapshot = engine.state.snapshots.find(primary_);
    return snapshot != engine.state.snapshots.end() && !snapshot->second.isMinimized;
}

Task<void> ZelmarVekMinimizationRestoreBatch::focusPrimary(std::weak_ptr<MinimizationBatchAccess> weak) {
    platform::RunningApplications* applications = nullptr;
    if (const auto self = current(weak); !self || !primaryIsRestored(*self)) {
        // Focusing a window the system still shows minimized would bring only its application forward.
        co_return;
    } else if (primary_.processIdentifier != self->environment.ownProcess) {
        applications = self->environment.runningApplications;
        if (applications && !launchOwning(*applications, primary_)) {
            co_return;
        }
    }
    const auto focus = [this, &weak](Continuation<bool> continuation) {
        if (const auto self = current(weak)) {
            self->ownWindows.focusWindow(primary_, [continuation](bool done) { continuation.resume(done); });
        } else {
            continuation.resume(false);
        }
    };
    const bool focused = co_await withCheckedContinuation<bool>(focus);
    const auto again = current(weak);
    if (!focused || !again || again->latestRestoreRequest != token_ || currentTaskIsCancelled() ||
        !primaryIsRestored(*again)) {
        co_return;
    }
    const platform::RunningApplicationRef owner = applications ? launchOwning(*applications, primary_) : nullptr;
    if (applications && !owner) {
        co_return;
    }
    if (!again->ports.activateApplication(primary_.processIdentifier)) {
        Loggers::windows.error("Activating restored window owner PID %{public}d failed", primary_.processIdentifier);
    }
}

} // namespace zelmar
