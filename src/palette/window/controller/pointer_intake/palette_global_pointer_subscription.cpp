/*
 * Keeps one subscription at the global pointer monitor in step with the window's state. Each
 * `update` that isn't deferred decides whether to be subscribed at all, fills the interest regions
 * if they were dropped, and works out the event mask from the judged point. It then subscribes, or
 * changes the mask of the existing subscription. `DeferredUpdates` raises a depth counter, and the
 * last one to end runs the update that was put off.
 */
#include "palette/window/controller/pointer_intake/palette_global_pointer_subscription.h"

#include "palette/window/pointer/pointer_event_masks.h"

#include <algorithm>

namespace zelmar {

namespace {

// Releases and drags while the local monitor is wanted, and without it.
constexpr std::uint64_t kWantedGlobalMask = 0x0C0000D4;
constexpr std::uint64_t kButtonGlobalMask = 0xD4;

} // namespace

PaletteGlobalPointerSubscription::DeferredUpdates::DeferredUpdates(PaletteGlobalPointerSubscription& subscription)
    : subscription_(subscription) {
    ++subscription_.deferralDepth_;
}

PaletteGlobalPointerSubscription::DeferredUpdates::~DeferredUpdates() {
    subscription_.leaveDeferral();
}

PaletteGlobalPointerSubscription::PaletteGlobalPointerSubscription(std::shared_ptr<GlobalPointerMonitor> monitor,
                                                                   Uuid paletteID, const PaletteWindowStatus& status,
                                                                   Environment environment)
    : monitor_(std::move(monitor)), paletteID_(paletteID), status_(status), environment_(std::move(environment)) {}

void PaletteGlobalPointerSubscription::leaveDeferral() {
    --deferralDepth_;
    if (deferralDepth_ == 0 && updateIsPending_) {
        // The flag and the point are cleared before the update runs, so a deferral opened during
        // it starts with nothing pending.
        updateIsPending_ = false;
        const std::optional<Point> point = std::exchange(pendingPoint_, std::nullopt);
        update(point);
    }
}

void PaletteGlobalPointerSubscription::update(std::optional<Point> point) {
    if (deferralDepth_ > 0) {
        updateIsPending_ = true;
        // The sample's point is taken now, because the sample may be gone when the deferral ends.
        // A later call replaces it, even with no point; the pointer is then located when the
        // update runs.
        pendingPoint_ = point ? point : environment_.samplePoint();
        return;
    }
    ++updates_;
    const bool quickEdit = status_.isQuickEdit();
    // Wanting the local monitor already takes an available window.
    const bool wantsLocal = environment_.wantsLocalPointerMonitor();
    if (monitor_ == nullptr || !(wantsLocal || (quickEdit && status_.isAvailable()))) {
        unsubscribe();
        return;
    }
    if (!cachedInterestRegions_) {
        cachedInterestRegions_ = environment_.interestRegions();
        if (subscription_) {
            // A new subscription gets the regions through `subscribe` below; an existing one must
            // be told here.
            monitor_->setInterestRegions(cachedInterestRegions_, *subscription_);
        }
    }
    std::uint64_t mask = wantsLocal ? kWantedGlobalMask : kButtonGlobalMask;
    const std::optional<Point> sampled = point ? point : environment_.samplePoint();
    const Point judged = sampled ? *sampled : environment_.pointerLocation();
    if (subscription_ && environment_.isPointerButtonHeld()) {
        // A held button freezes the motion part of the mask: if motion was off at the press,
        // dragging into a region doesn't turn it on.
        mask |= events_ & motionEventMask;
    } else if (quickEdit || environment_.tracksMagnification() ||
               std::any_of(cachedInterestRegions_->begin(), cachedInterestRegions_->end(),
                           [&](const Rect& region) { return region.contains(judged); })) {
        mask |= motionEventMask;
    }
    if (!subscription_) {
        subscription_ = monitor_->subscribe(mask, paletteID_, cachedInterestRegions_, environment_.onSample);
    } else if (mask != events_) {
        monitor_->setEvents(mask, *subscription_);
    }
    events_ = mask;
}

void PaletteGlobalPointerSubscription::unsubscribe() {
    if (subscription_ && monitor_) {
        monitor_->unsubscribe(*subscription_);
    }
    subscription_.reset();
    events_ = 0;
    // Also raises the revision, even if nothing was subscribed.
    invalidateInterestRegions();
}

void PaletteGlobalPointerSubscription::resetPointerState(std::optional<double> eventTimestamp) {
    if (subscription_ && monitor_) {
        monitor_->resetPointerState(*subscription_, eventTimestamp);
    }
}

} // namespace zelmar
