// Screenshot timing: the Dock's pending auto-hide timing reloads restart it, and a restarting Dock
// shows itself for a moment, so they run while the Dock's area is covered and the Dock hidden.

#include "dock/reservation/dock_reservation_coordinator.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/exception_error.h"
#include "foundation/logging/loggers.h"

#include <algorithm>

namespace zelmar {

namespace {

// Least depth assumed for the Dock, also used when its frame is unknown, so a hidden Dock still
// gets a cover.
constexpr double kMinimumCoveredDockDepth = 192;
constexpr double kCoverMargin = 64;

// A frame that is absent and one that is empty both count as a hidden Dock, and callers then skip
// the containment test.
bool isHiddenFrame(const std::optional<Rect>& frame) {
    return !frame || frame->isEmpty();
}

// One mask must contain the whole frame. A frame that spans two adjoining masks is not inside,
// even if together they cover it.
bool insideAny(const Rect& frame, const std::vector<Rect>& frames) {
    return std::any_of(frames.begin(), frames.end(), [&](const Rect& outer) { return outer.contains(frame); });
}

// The strip along the Dock's edge that covers it with a margin, below the menu bar.
Rect coverRect(const ZelmarVekDockReservationCoordinator::DockPlace& place) {
    const Rect& d = place.first.frame;
    const DockPosition position = place.second.position;
    // The depth is measured from the display's edge to the Dock's far side, so a gap between the
    // Dock and the edge is covered too. An extent below the minimum, such as 80, leaves 192.
    double dockDepth = kMinimumCoveredDockDepth;
    if (const std::optional<Rect>& f = place.second.frame) {
        double extent = 0;
        switch (position) {
        case DockPosition::bottom:
            extent = f->maxY() - d.minY();
            break;
        case DockPosition::left:
            extent = f->maxX() - d.minX();
            break;
        case DockPosition::right:
            extent = d.maxX() - f->minX();
            break;
        case DockPosition::top:
            extent = d.maxY() - f->minY();
            break;
        }
        dockDepth = std::max(dockDepth, extent);
    }
    // Only the inset at the top is taken off, not one the Dock makes at the bottom or sides. A
    // display from y 0 to 900 whose visible frame ends at 875 gives 875.
    const double usableHeight = std::max(0.0, d.height() - std::max(0.0, d.maxY() - place.first.visibleFrame.maxY()));
    const bool horizontal = position == DockPosition::top || position == DockPosition::bottom;
    // The margin is added before the limit. With a usable height of 875, a bottom Dock reaching
    // 300 gets min(875, 300 + 64) = 364, and a hidden one gets 192 + 64 = 256.
    const double depth = std::min(horizontal ? usableHeight : d.width(), std::max(dockDepth, 0.0) + kCoverMargin);
    switch (position) {
    case DockPosition::bottom:
        return Rect(d.minX(), d.minY(), d.width(), depth);
    case DockPosition::left:
        return Rect(d.minX(), d.minY(), depth, usableHeight);
    case DockPosition::right:
        return Rect(d.maxX() - depth, d.minY(), depth, usableHeight);
    case DockPosition::top:
        break;
    }
    return Rect(d.minX(), d.minY() + usableHeight - depth, d.width(), depth);
}

Error geometryUnavailable() {
    return Error::cocoa(1, description(ReservationFailure::geometryUnavailable));
}

} // namespace

// Lets one run at a time do the work: a call made during a run waits for that run and starts none
// of its own, whatever its `force`.
Task<void> ZelmarVekDockReservationCoordinator::prepareScreenshotTiming(bool force) {
    const std::shared_ptr<ZelmarVekDockReservationCoordinator> self = shared_from_this();
    if (self->screenshotTimingTask_) {
        // The handle is copied because the run clears `screenshotTimingTask_` before it ends,
        // while this call is still waiting on it.
        const TaskHandle<void> running = *self->screenshotTimingTask_;
        co_await running;
        co_return;
    }
    const std::optional<Uuid> pending = self->dock_->pendingAutoHideTimingReloadID();
    // With nothing pending there is still work after a failed run, so only a clean state returns
    // here.
    if (!pending && !self->screenshotTimingFailed_) {
        co_return;
    }
    // An unforced call does not repeat a failure while the pending reload is the one noted then. A
    // new reload ID, or `force`, lets it run again.
    if (!force && self->screenshotTimingFailed_ && self->failedScreenshotTimingRevision_ == pending) {
        co_return;
    }
    // Raised before the run is spawned and lowered by `screenshotTiming` at its end, on success
    // and failure alike.
    if (!self->dock_->isPreparingScreenshotDock()) {
        self->dock_->setPreparingScreenshotDock(true);
    }
    const TaskHandle<void> task = spawn(self->mainExecutor_, screenshotTiming(self));
    self->screenshotTimingTask_ = task;
    co_await task;
}

// Waits until neither an update nor a stop is under way, then forces a run. It takes a weak
// pointer so that those waits do not keep the coordinator alive.
Task<void> ZelmarVekDockReservationCoordinator::prepareScreenshotTimingWhenSettled(
    std::weak_ptr<ZelmarVekDockReservationCoordinator> weak) {
    while (true) {
        std::optional<TaskHandle<void>> update;
        std::optional<TaskHandle<bool>> stopping;
        {
            // The strong reference ends with this block, before the waits below. Only the task
            // handles are carried out of it.
            const auto self = weak.lock();
            if (!self) {
                throw CancellationError();
            }
            // A handle kept past its end by an older generation counts as gone.
            if (self->pendingUpdate_ && !self->pendingUpdate_->isFinished()) {
                update = self->pendingUpdate_;
            } else if (self->stoppingTask_ && !self->stoppingTask_->isFinished()) {
                stopping = self->stoppingTask_;
            }
        }
        // After either wait the loop looks again, since another update or stop may have begun in
        // the meantime.
        if (update) {
            co_await *update;
        } else if (stopping) {
            (void)co_await *stopping;
        } else {
            break;
        }
    }
    std::exception_ptr failure;
    try {
        const std::shared_ptr<ZelmarVekDockReservationCoordinator> self = weak.lock();
        if (!self) {
            throw CancellationError();
        }
        Task<void> prepared = self->prepareScreenshotTiming(true);
        co_await std::move(prepared);
    } catch (...) {
        // The exception is held back so that the update below is requested after a failed run too;
        // the caller gets it afterwards.
        failure = std::current_exception();
    }
    if (const auto self = weak.lock(); self && self->isActive_) {
        self->setNeedsUpdate(false, true);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Body of the spawned run. It turns every outcome into the stored failure state, and throws again
// only after the Dock's deferred work has resumed.
Task<void>
ZelmarVekDockReservationCoordinator::screenshotTiming(std::shared_ptr<ZelmarVekDockReservationCoordinator> self) {
    std::optional<Error> failure;
    try {
        co_await runTimingCoverage(self);
    } catch (...) {
        // Whatever the coverage throws, the Dock's deferred work resumes below.
        failure = errorOfException(std::current_exception());
    }
    if (failure) {
        self->screenshotTimingFailed_ = true;
        // Read after the failure, so it names the reload that is pending now. It may be none,
        // which `prepareScreenshotTiming` compares in the same way.
        self->failedScreenshotTimingRevision_ = self->dock_->pendingAutoHideTimingReloadID();
        Loggers::dock.error("Could not finish Dock timing under reservation coverage: %{public}@", *failure);
    } else {
        self->screenshotTimingFailed_ = false;
        self->failedScreenshotTimingRevision_.reset();
    }
    // The task and the preparing flag are cleared before deferred work resumes, so that work does
    // not find this run still marked as under way.
    self->screenshotTimingTask_.reset();
    self->dock_->setPreparingScreenshotDock(false);
    self->dock_->resumeDeferredWork();
    if (failure) {
        throw *failure;
    }
}

// Tries the ordinary reading, then the screenshot reading, and last infers the place from the
// committed reservation mask, provided the Dock's display is the mask's.
std::optional<ZelmarVekDockReservationCoordinator::DockPlace>
ZelmarVekDockReservationCoordinator::geometryForScreenshotCoverage() {
    if (auto place = access_.geometry()) {
        return place;
    }
    if (auto place = access_.screenshotGeometry()) {
        return place;
    }
    if (!hasMask_ || !maskCoverageIsCommitted_ || !maskPlacement_ ||
        access_.nativeDisplayID() != maskPlacement_->display.directDisplayID) {
        return std::nullopt;
    }
    for (const DisplaySnapshot& display : sources_->snapshots()) {
        if (display.directDisplayID != maskPlacement_->display.directDisplayID) {
            continue;
        }
        // A display that has moved or been resized since the mask was placed makes the placement
        // stale, so no place is inferred from it.
        if (display.frame != maskPlacement_->display.frame) {
            return std::nullopt;
        }
        // Any mask edge other than left or right is taken as the bottom.
        const DockPosition position = maskPlacement_->edge == PaletteEdge::left    ? DockPosition::left
                                      : maskPlacement_->edge == PaletteEdge::right ? DockPosition::right
                                                                                   : DockPosition::bottom;
        // The inferred place has no frame, so the checks treat the Dock as hidden and `coverRect`
        // falls back to its least depth.
        return DockPlace{display, DockGeometry{position, std::nullopt}};
    }
    return std::nullopt;
}

// The check handed to the Dock settings for use around the reloads. It reads the geometry afresh:
// display, display frame and edge must match even for a hidden Dock, and a visible one must also
// lie under the mask or cover in use.
Expected<void, Error> ZelmarVekDockReservationCoordinator::verifyDockGeometry(const DisplaySnapshot& display,
                                                                              PaletteEdge edge, bool requireMaskFrame,
                                                                              Rect cover) {
    const std::optional<DockPlace> place = geometryForScreenshotCoverage();
    const bool verified = place && place->first.directDisplayID == display.directDisplayID &&
                          place->first.frame == display.frame && paletteEdge(place->second.position) == edge &&
                          (isHiddenFrame(place->second.frame) ||
                           (requireMaskFrame ? insideAny(*place->second.frame, environment_->maskFrames())
                                             : cover.contains(*place->second.frame)));
    if (!verified) {
        return unexpected(geometryUnavailable());
    }
    return {};
}

// Covers the Dock, conceals it, applies reloads until none is left, then restores. Failures before
// the reload loop throw directly; later ones are kept in `covered` until the coverage has been
// restored.
Task<void>
ZelmarVekDockReservationCoordinator::runTimingCoverage(std::shared_ptr<ZelmarVekDockReservationCoordinator> self) {
    const std::optional<DockPlace> geometry = self->geometryForScreenshotCoverage();
    if (!geometry) {
        throw geometryUnavailable();
    }
    const Rect cover = coverRect(*geometry);
    const PaletteEdge edge = paletteEdge(geometry->second.position);
    const std::vector<Rect>& maskFrames = self->environment_->maskFrames();
    // The reservation's own mask serves as the cover if it is committed, on the same edge and over
    // the Dock. For a hidden Dock there is no frame to test, so being on the mask's display is
    // enough.
    const bool keepsReservationMask =
        self->hasMask_ && self->maskCoverageIsCommitted_ && self->maskPlacement_ &&
        self->maskPlacement_->edge == edge && !maskFrames.empty() &&
        (isHiddenFrame(geometry->second.frame)
             ? geometry->first.directDisplayID == self->maskPlacement_->display.directDisplayID
             : insideAny(*geometry->second.frame, maskFrames));
    // The Dock must still be where it was read, and under the cover.
    auto stillCovered = [&] {
        const std::optional<DockPlace> again = self->geometryForScreenshotCoverage();
        return again && again->first.directDisplayID == geometry->first.directDisplayID &&
               again->first.frame == geometry->first.frame && again->second.position == geometry->second.position &&
               (isHiddenFrame(again->second.frame) ||
                (keepsReservationMask ? insideAny(*again->second.frame, self->environment_->maskFrames())
                                      : cover.contains(*again->second.frame)));
    };
    // With the reservation mask nothing temporary has been shown yet, so a failure here has
    // nothing to take down. The other branch must restore before each throw.
    if (keepsReservationMask) {
        self->access_.submitMaskGeometry();
        if (!stillCovered()) {
            throw geometryUnavailable();
        }
    } else {
        const StepResult shown = co_await attempt(self->access_.showScreenshotMask(cover, edge, geometry->first.frame));
        if (shown.cancelled || shown.error) {
            self->restoreTimingCoverage(false);
            throw shown.error.value_or(Error::cancelled());
        }
        // Checked again because the Dock may have moved while the mask was being shown.
        if (!stillCovered()) {
            self->restoreTimingCoverage(false);
            throw geometryUnavailable();
        }
    }
    // The closure holds the coordinator weakly and copies the geometry, so it stays valid after
    // this coroutine ends and then answers with a cancellation.
    const std::weak_ptr<ZelmarVekDockReservationCoordinator> weak = self;
    std::function<Expected<void, Error>()> verify = [weak, display = geometry->first, edge, keepsReservationMask,
                                                     cover]() -> Expected<void, Error> {
        const auto coordinator = weak.lock();
        if (!coordinator) {
            return unexpected(Error::cancelled());
        }
        return coordinator->verifyDockGeometry(display, edge, keepsReservationMask, cover);
    };
    // Concealment has to be set before the wait for the Dock to hide. It is repeated after each
    // batch of reloads.
    auto concealAndWait = [&]() -> Task<void> {
        if (const Expected<void, Error> concealed = self->dock_->setScreenshotRestartConcealed(true); !concealed) {
            throw concealed.error();
        }
        Task<void> hidden = self->access_.waitForHidden();
        co_await std::move(hidden);
    };
    StepResult covered = co_await attempt(concealAndWait());
    while (!covered.cancelled && !covered.error) {
        Task<void> reloads = self->dock_->applyPendingReloadsUnderCoverage(verify);
        covered = co_await attempt(std::move(reloads));
        if (covered.cancelled || covered.error) {
            break;
        }
        covered = co_await attempt(concealAndWait());
        // A reload may arrive while another is applied, so the loop ends only when none is pending
        // and no restart is under way. A failure of the wait just above stays in `covered` and is
        // thrown below.
        if (!self->dock_->hasPendingReloads() && !self->dock_->isDockRestarting()) {
            break;
        }
    }
    // Runs after success, error and cancellation alike, and before the throw, so a temporary mask
    // does not outlive the run.
    self->restoreTimingCoverage(keepsReservationMask);
    if (covered.cancelled || covered.error) {
        throw covered.error.value_or(Error::cancelled());
    }
}

void ZelmarVekDockReservationCoordinator::restoreTimingCoverage(bool keepsReservationMask) {
    if (keepsReservationMask) {
        // The restart concealment stays until the reservation's next reveal lifts it.
        return;
    }
    access_.hideScreenshotMask();
    // A failure to lift the concealment is only logged, so it does not replace the error that the
    // run itself may be about to throw.
    if (const Expected<void, Error> restored = dock_->setScreenshotRestartConcealed(false); !restored) {
        Loggers::dock.error("Restoring Dock policy after temporary timing coverage failed: %{public}@",
                            restored.error());
    }
}

} // namespace zelmar
