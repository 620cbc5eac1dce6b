/*
 * Takes one minimize request through its stages: capture images, reserve cells, wait for the
 * palettes' geometry, build the flights, wait for their first frames, then minimize all windows
 * side by side. minimizeBatch drives the stages and locks the weak batches afresh for each, with a
 * new view every time. If the transition cannot be prepared or the geometry is not ready, the
 * whole batch goes through minimizeNatively. If only one window gets no flight, that window alone
 * is minimized without an image. planFlights fills flights_, which builtFlights and the final
 * minimizes read, so it has to run before them.
 */
#include "minimize/engine/batches/zelmar_vek_minimization_request_batch.h"

#include "minimize/engine/batches/zelmar_vek_minimization_first_frames.h"
#include "minimize/engine/batches/zelmar_vek_minimization_minimize_completion.h"
#include "minimize/engine/zelmar_vek_minimization_window_list.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/spawn.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace zelmar {

namespace {

using Completion = ZelmarVekMinimizationMinimizeCompletion;
using Readiness = ZelmarVekMinimizationDestinationReadiness;
using FirstFrames = ZelmarVekMinimizationFirstFrames;

// Waits for the handles one after another, so it returns when the slowest has ended. A
// CancellationError from one handle counts as its end and does not keep the others from being
// awaited.
Task<void> awaitEach(std::vector<TaskHandle<void>> tasks) {
    for (TaskHandle<void>& task : tasks) {
        try {
            co_await task;
        } catch (const CancellationError&) {
        }
    }
}

} // namespace

// Picks the windows a request applies to: the one it names, or with Option every window of the
// same process. If a process has three windows, one already minimized and one with an operation
// running, Option yields just the third. The result can be empty.
std::vector<ZelmarVekMinimizationRequestBatch::Snapshot> ZelmarVekMinimizationRequestBatch::windows(
    const ZelmarVekMinimizationRequest& request,
    const std::unordered_map<ZelmarVekMinimizedWindowID, Snapshot>& snapshots,
    const std::unordered_map<ZelmarVekMinimizedWindowID, ZelmarVekMinimizationOperation>& operations) {
    const bool allOfProcess = request.modifiers.contains(platform::ModifierFlags::option);
    std::vector<Snapshot> found;
    for (const auto& [window, snapshot] : snapshots) {
        const bool qualifies =
            allOfProcess ? window.processIdentifier == request.id.processIdentifier : window == request.id;
        // A window that already has an operation is left out, so a repeated request does not start
        // a second one on it.
        if (qualifies && snapshot.canMinimize && !snapshot.isMinimized && !operations.contains(window)) {
            found.push_back(snapshot);
        }
    }
    // The map hands out its entries in no fixed order; sorting by identity makes the batch's order
    // repeatable.
    std::sort(found.begin(), found.end(),
              [](const Snapshot& lhs, const Snapshot& rhs) { return windowIdentityPrecedes(lhs.id, rhs.id); });
    return found;
}

// Sorts by descending stack position, so the window with the highest number comes first. A window
// missing from `positions` counts as the rearmost: positions 0, 3 and none give none, 3, 0. The
// sort is stable, so windows that are all missing keep the order they came in, which is also what
// an empty map leads to.
std::vector<ZelmarVekMinimizationRequestBatch::Snapshot>
ZelmarVekMinimizationRequestBatch::backToFront(std::vector<Snapshot> snapshots,
                                               const std::unordered_map<platform::WindowNumber, int>& positions) {
    const auto position = [&positions](const Snapshot& snapshot) {
        const auto found = positions.find(snapshot.id.windowID);
        return found == positions.end() ? std::numeric_limits<int>::max() : found->second;
    };
    std::stable_sort(snapshots.begin(), snapshots.end(),
                     [&](const Snapshot& lhs, const Snapshot& rhs) { return position(rhs) < position(lhs); });
    return snapshots;
}

ZelmarVekMinimizationRequestBatch::ZelmarVekMinimizationRequestBatch(std::vector<Snapshot> snapshots,
                                                                     ZelmarVekMinimizationRequest request, Uuid token,
                                                                     std::uint64_t epoch)
    : snapshots_(std::move(snapshots)), request_(std::move(request)), token_(token), epoch_(epoch) {}

// The batch is taken by shared pointer and stays alive in the coroutine's frame through every
// wait. endBatch follows whichever return minimizeBatch took, provided the engine's batches still
// exist.
Task<void> ZelmarVekMinimizationRequestBatch::run(std::shared_ptr<ZelmarVekMinimizationRequestBatch> batch,
                                                  std::weak_ptr<MinimizeBatches> weak) {
    if (weak.expired()) {
        co_return;
    }
    co_await minimizeBatch(batch, weak);
    if (const auto self = weak.lock()) {
        self->endBatch(batch->token_);
    }
}

// Speaks for the batch as a whole: the monitoring period and the task. Whether a single window
// still belongs to it is tested by Completion::isCurrent, which also compares the token.
bool ZelmarVekMinimizationRequestBatch::isCurrent(const MinimizedWindowsState& state) const {
    return state.monitoring.epoch() == epoch_ && !currentTaskIsCancelled();
}

Task<void> ZelmarVekMinimizationRequestBatch::minimizeNatively(const std::weak_ptr<MinimizeBatches>& weak) const {
    return Completion::minimizeWithoutAnimation(weak, snapshots_, token_, epoch_);
}

Task<void> ZelmarVekMinimizationRequestBatch::minimizeBatch(std::shared_ptr<ZelmarVekMinimizationRequestBatch> batch,
                                                            std::weak_ptr<MinimizeBatches> weak) {
    // The engine is never held across a wait: it owns the batch's task.
    std::vector<TaskHandle<void>> captures;
    // Carries the outcome out of the locked scope below, because the native path waits and `self`
    // has to be released by then.
    bool prepared = true;
    if (const auto self = weak.lock(); !self) {
        co_return;
    } else if (const MinimizeBatches::CaptureView view = self->captureView(); !view.ports.prepareTransition()) {
        Loggers::windows.error("Minimization transition prerequisites changed, using native minimization");
        prepared = false;
    } else {
        captures = batch->startCaptures(view);
    }
    if (!prepared) {
        co_await batch->minimizeNatively(weak);
        co_return;
    }
    // The images have to be settled before the cells are: destinationIsPending and planFlight both
    // look for a record's animation image, and a window without one neither holds up the batch nor
    // flies.
    co_await awaitEach(std::move(captures));

    // Kept as a plain pointer beyond the locked scope, since the hop, the wait for frames and the
    // spawned minimizes need it; the branch that would leave it null returns.
    Executor* main = nullptr;
    if (const auto self = weak.lock(); self && batch->isCurrent(self->state())) {
        const MinimizeBatches::ReservationView view = self->reservationView();
        view.operations.publishDescriptors();
        view.ports.reserve(view.state.descriptors);
        main = &view.main;
    } else {
        co_return;
    }
    // The palettes lay out the reserved cells first.
    co_await resumeOn(*main);

    const Readiness::Result readiness = co_await waitForDestinations(batch, weak);
    // A batch that was cancelled or outlived its monitoring period stops here, so the native
    // fallback further down is not started for it.
    if (const auto self = weak.lock(); !self || !batch->isCurrent(self->state())) {
        co_return;
    }
    if (readiness == Readiness::Result::timedOut) {
        Loggers::windows.error("Palette geometry did not become ready for minimization batch %{public}s within one "
                               "second, using native minimization",
                               batch->token_.uuidString());
    }
    // Only `ready` leads to flights; any other result sends the batch the native way.
    prepared = readiness == Readiness::Result::ready;
    FirstFrames::Flights built;
    Clock* clock = nullptr;
    // The prerequisites are asked for a second time, because they may have changed while the
    // palettes were laying out their cells.
    if (const auto self = weak.lock(); self && prepared && self->readView().ports.prepareTransition()) {
        const MinimizeBatches::FlightsView view = self->flightsView();
        batch->planFlights(view);
        built = batch->builtFlights(view.flights);
        clock = &view.clock;
    } else {
        prepared = false;
    }
    if (!prepared) {
        co_await batch->minimizeNatively(weak);
        co_return;
    }
    // The windows go only under their images.
    const FirstFrames::Result shown =
        built.empty() ? FirstFrames::Result::shown : co_await FirstFrames::wait(std::move(built), main, clock);
    if (shown == FirstFrames::Result::timedOut) {
        Loggers::windows.error("Flights of minimization batch %{public}s showed no first frame within %{public}ld "
                               "ms, minimizing without them",
                               batch->token_.uuidString(), FirstFrames::deadlineMilliseconds());
    }
    // Each window's minimize checks that it is still the batch's; stopped monitoring has minimized
    // what was waiting.
    if (weak.expired()) {
        co_return;
    }
    std::vector<TaskHandle<void>> minimizes;
    // Goes over all the batch's windows, not just those in flights_: a window whose flight could
    // not be planned still has to be minimized. Each gets its own task, so a slow answer for one
    // does not delay the others.
    for (const Snapshot& snapshot : batch->snapshots_) {
        const auto flight = batch->flights_.find(snapshot.id);
        const bool flies = flight != batch->flights_.end();
        minimizes.push_back(
            spawn(*main, Completion::finishMinimize(weak, snapshot, batch->token_, batch->epoch_,
                                                    flies ? std::optional(flight->second.destination) : std::nullopt,
                                                    flies ? flight->second.duration : 0)));
    }
    co_await awaitEach(std::move(minimizes));
    // Reached once every minimize has ended, so no flight of this batch is still under way when
    // the image memory is trimmed.
    if (const auto self = weak.lock()) {
        self->engine().trimImageMemory(false);
    }
}

// Judged before any cell is reserved, from the display under the window's present frame, so it
// only decides which image to take. planFlight makes the final choice once the destination is
// known.
bool ZelmarVekMinimizationRequestBatch::flies(const MinimizeBatches::ReadView& view, const Snapshot& snapshot) const {
    if (!view.state.monitoring.interceptsEvents() || view.planning.reducesMotion()) {
        return false;
    }
    return view.ports.inboundAnimationIsEligible(view.planning.displayOf(snapshot.frame));
}

std::vector<TaskHandle<void>>
ZelmarVekMinimizationRequestBatch::startCaptures(const MinimizeBatches::CaptureView& view) const {
    using Purpose = ZelmarVekMinimizationImages::Purpose;
    std::vector<TaskHandle<void>> captures;
    for (const Snapshot& snapshot : snapshots_) {
        const Purpose purpose = flies(view, snapshot) ? Purpose::animation : Purpose::thumbnail;
        // An empty result means there is no capture to wait for; the window stays in the batch all
        // the same.
        if (std::optional<TaskHandle<void>> capture = view.images.startThumbnailCapture(snapshot, purpose, false)) {
            captures.push_back(std::move(*capture));
        }
    }
    return captures;
}

// One window is enough to keep the whole batch waiting. Of three windows, one without an animation
// image, one with its cell laid out and one still pending, the third alone makes this true.
// Windows that have left the batch or lost their record no longer count, so they cannot hold up
// the rest.
bool ZelmarVekMinimizationRequestBatch::destinationIsPending(const MinimizeBatches::ReadView& view) const {
    if (!view.state.monitoring.interceptsEvents() || view.planning.reducesMotion()) {
        return false;
    }
    return std::any_of(snapshots_.begin(), snapshots_.end(), [&](const Snapshot& snapshot) {
        const ZelmarVekMinimizedWindowRecord* record = view.state.record(snapshot.id);
        return Completion::isCurrent(view.state, snapshot, token_, epoch_) && record &&
               record->images.animationImage() &&
               view.ports.destinationIsPending(snapshot.id, record->descriptor.displayID);
    });
}

Task<Readiness::Result>
ZelmarVekMinimizationRequestBatch::waitForDestinations(std::shared_ptr<ZelmarVekMinimizationRequestBatch> batch,
                                                       std::weak_ptr<MinimizeBatches> weak) {
    if (currentTaskIsCancelled()) {
        co_return Readiness::Result::cancelled;
    }
    std::optional<Task<Readiness::Result>> waiting;
    // When nothing is pending the result is `ready` at once, which includes a batch where no
    // window can fly; such a batch goes on with an empty flights_.
    if (const auto self = weak.lock(); self && batch->destinationIsPending(self->readView())) {
        // Asked again whenever palette geometry changes, until the deadline.
        const auto pending = [batch, weak] {
            const auto batches = weak.lock();
            return batches && batch->destinationIsPending(batches->readView());
        };
        waiting.emplace(self->waitWhileDestinationsPending(pending));
    } else {
        co_return Readiness::Result::ready;
    }
    // Awaited outside the scope that locked the batches; the task was created inside it because
    // only they can start the wait.
    co_return co_await std::move(*waiting);
}

void ZelmarVekMinimizationRequestBatch::planFlights(const MinimizeBatches::FlightsView& view) {
    // Without a window server the map is empty and the windows keep the order of snapshots_.
    const std::unordered_map<platform::WindowNumber, int> positions =
        view.windowServer ? ZelmarVekMinimizationWindowList::windowStackOrder(*view.windowServer)
                          : std::unordered_map<platform::WindowNumber, int>{};
    // The flights are made from the rearmost window to the front one, following the stack on
    // screen.
    for (const Snapshot& snapshot : backToFront(snapshots_, positions)) {
        if (std::optional<Flight> flight = planFlight(view, snapshot)) {
            flights_.emplace(snapshot.id, std::move(*flight));
        }
    }
}

std::vector<std::shared_ptr<ZelmarVekMinimizationFlights::Flight>>
ZelmarVekMinimizationRequestBatch::builtFlights(const ZelmarVekMinimizationFlights& flights) const {
    std::vector<std::shared_ptr<ZelmarVekMinimizationFlights::Flight>> built;
    for (const auto& [window, flight] : flights_) {
        // Asks the engine's flights for each planned window instead of keeping pointers of its
        // own; a window whose flight is no longer there is left out, so the wait for first frames
        // does not count it.
        if (std::shared_ptr<ZelmarVekMinimizationFlights::Flight> made = flights.flight(window)) {
            built.push_back(std::move(made));
        }
    }
    return built;
}

// Nothing is registered or hidden until makeFlight has delivered, so each early nullopt leaves the
// window's cell as it was and the window is simply minimized without an image.
std::optional<ZelmarVekMinimizationRequestBatch::Flight>
ZelmarVekMinimizationRequestBatch::planFlight(const MinimizeBatches::FlightsView& view,
                                              const Snapshot& snapshot) const {
    const ZelmarVekMinimizedWindowID& id = snapshot.id;
    // The batch's own snapshot dates from the request. Whether the window has been minimized in
    // the meantime is read from the engine's current one, while the starting frame still comes
    // from the batch's.
    const ZelmarVekMinimizationWindowSnapshot* latest = view.state.snapshot(id);
    const ZelmarVekMinimizedWindowRecord* record = view.state.record(id);
    if (!Completion::isCurrent(view.state, snapshot, token_, epoch_) || !latest || latest->isMinimized ||
        !view.state.monitoring.interceptsEvents() || !record || !record->images.animationImage()) {
        return std::nullopt;
    }
    const std::optional<Rect> source = view.planning.screenFrame(snapshot.frame);
    // Looked up only when the window's frame could be turned into a screen frame, so a missing
    // source ends in the same nullopt as a missing destination.
    const std::optional<ZelmarVekMinimizedWindowDestination> destination =
        source ? view.ports.destination(id, record->descriptor.displayID) : std::nullopt;
    if (!destination) {
        return std::nullopt;
    }
    const ZelmarVekMinimizationAnimationStyle style = view.planning.styleOf(destination->instanceID);
    // Tests the style's own duration, before Shift stretches it; a style that does not animate
    // gets no flight, even in slow motion.
    if (!view.planning.animates(style.minimizeDuration)) {
        return std::nullopt;
    }
    const std::vector<ZelmarVekMinimizedWindowGeometry::Display> displays = view.planning.attachedDisplays();
    const auto display =
        std::find_if(displays.begin(), displays.end(), [&](const ZelmarVekMinimizedWindowGeometry::Display& candidate) {
            return candidate.id == record->descriptor.displayID;
        });
    // The window the gesture's application had in front flies in front of everything; every other
    // one just above its own window.
    const bool inFront = request_.frontmostWindowID && *request_.frontmostWindowID == id;
    // The optional parts are left empty where they do not apply: the screen frame when the
    // record's display is no longer attached, the destination's display frame unless the
    // destination is hidden, and the window number for the window that flies in front.
    std::shared_ptr<ZelmarVekMinimizationFlights::Flight> made = view.makeFlight(
        {style, ZelmarVekMinimizationAnimationStyle::Direction::minimize, *record->images.animationImage(), *source,
         destination->artworkFrame, destination->paletteEdge,
         display == displays.end() ? std::nullopt : ZelmarVekMinimizedWindowGeometry::screenFrame(*display, displays),
         destination->isHidden ? std::optional(destination->displayFrame) : std::nullopt,
         inFront ? std::nullopt : std::optional<platform::WindowNumber>(id.windowID)});
    if (!made) {
        return std::nullopt;
    }
    // The flight is registered under the window's identity, which is how builtFlights and
    // finishMinimize find it later. The artwork is hidden only now, when there is an image to
    // stand in for it.
    view.flights.add(id, std::move(made), destination);
    view.flights.hideArtwork(id, destination->instanceID);
    // Applies to this window's flight time alone: a duration of 0.3 stays 0.3 without Shift and
    // becomes 0.3 times kSlowMotionFactor with it. finishMinimize receives the product as
    // `remaining`.
    const double slowMotion = request_.modifiers.contains(platform::ModifierFlags::shift) ? kSlowMotionFactor : 1;
    return Flight{*destination, style.minimizeDuration * slowMotion};
}

} // namespace zelmar
